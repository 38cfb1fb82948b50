/*
 * Wraps Qt's file dialogs for picking the files of a championship and builds the window that shows
 * it. User edits go out as signals, while data comes back in through showSeason, which fills the
 * title, options and round list, and showTable, which fills the standings, the notes below them
 * and the choice of similar names. Refilling controls makes them emit too, so showing_ mutes those
 * handlers while showSeason runs. A separate member, pairs_, keeps the similar names in the order
 * of their combo box, so that an index in one is an index in the other.
 */
#include "gui/seasondialog.h"

#include "base/meetingfile.h"

#include "base/seasonfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelon {

// Cancelling gives an empty list, which is turned into nullopt here, so a list that is returned
// has at least one path. The first filter matches the meeting extension; the second lets a file
// with another extension be chosen.
std::optional<QStringList> QtSeasonFilesDialog::askFiles(QWidget* parent, const QString& folder)
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Файлы встреч чемпионата"), folder,
        QStringLiteral("Встречи (*.%1);;Все файлы (*)").arg(QLatin1String(MeetingFileExtension)));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// Returns the folder alone, without looking inside it: finding the meeting files there is left to
// the caller. An empty string from Qt means the dialog was cancelled.
std::optional<QString> QtSeasonFilesDialog::askFolder(QWidget* parent, const QString& folder)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка со встречами чемпионата"), folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtSeasonFilesDialog::askSeasonToOpen(QWidget* parent, const QString& folder)
{
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Открыть чемпионат"), folder,
        QStringLiteral("Чемпионаты (*.%1);;Все файлы (*)").arg(QLatin1String(SeasonFileExtension)));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// The preset is a path and not just a folder: the dialog opens in its directory with the file name
// filled in.
std::optional<QString> QtSeasonFilesDialog::askSeasonToSave(QWidget* parent, const QString& preset)
{
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Сохранить чемпионат"), preset,
        QStringLiteral("Чемпионаты (*.%1)").arg(QLatin1String(SeasonFileExtension)));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

namespace {

// Makes a button owned by the parent. The object name is a fixed handle for finding the widget,
// independent of the Russian caption.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    // Enter in the spin box must not open a file dialog.
    made->setAutoDefault(false);
    // Works on a copy because remove() changes the string in place. The mnemonic mark and the dots
    // go, so "&Печать..." is announced as "Печать".
    made->setAccessibleName(QString(text).remove(u'&').remove(QStringLiteral("...")));
    return made;
}

// The flags leave out ItemIsEditable, so a cell can be selected and copied from but not typed
// into. Numbers take the default right alignment; text columns pass a left one.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Widgets used after construction are members, made in the initializer list; the rest are locals
// owned by the dialog through their parent. Signals are connected last, once the controls have
// their starting ranges and states, so setting up does not call the handlers.
SeasonDialog::SeasonDialog(QWidget* parent)
    : QDialog(parent),
      title_(new QLineEdit(this)),
      rounds_(new QListWidget(this)),
      roundName_(new QLineEdit(this)),
      removeRound_(button(QStringLiteral("&Убрать этап"), "removeRound", this)),
      roundUp_(button(QStringLiteral("В&ыше"), "roundUp", this)),
      roundDown_(button(QStringLiteral("Ни&же"), "roundDown", this)),
      table_(new QTableWidget(this)),
      similar_(new QLabel(this)),
      drop_(new QSpinBox(this)),
      unfinished_(new QCheckBox(QStringLiteral("Считать неоконч&енные этапы"), this)),
      points_(new QLineEdit(this)),
      similarPairs_(new QComboBox(this)),
      mergeShown_(new QComboBox(this)),
      merge_(button(QStringLiteral("О&бъединить"), "merge", this)),
      print_(button(QStringLiteral("&Печать..."), "print", this)),
      pdf_(button(QStringLiteral("Сохранить &PDF..."), "pdf", this)),
      csv_(button(QStringLiteral("Сохранить &CSV..."), "csv", this)),
      save_(button(QStringLiteral("Со&хранить чемпионат..."), "saveSeason", this))
{
    setObjectName(QStringLiteral("seasonDialog"));
    setWindowTitle(QStringLiteral("Чемпионат"));
    resize(1040, 600);

    // A label for each input, as its buddy; the input named for screen readers.
    const auto labelled = [this](const QString& text, QWidget* input, const char* name) {
        auto* label = new QLabel(text, this);
        // The buddy is what makes the "&" letter in the label work: Alt with that letter moves the
        // focus to the input.
        label->setBuddy(input);
        input->setObjectName(QLatin1String(name));
        input->setAccessibleName(QString(text).remove(u'&').remove(u':'));
        return label;
    };

    QPushButton* open = button(QStringLiteral("&Открыть чемпионат..."), "openSeason", this);
    auto* head = new QHBoxLayout;
    head->addWidget(labelled(QStringLiteral("На&звание чемпионата:"), title_, "seasonTitle"));
    head->addWidget(title_, 1);
    head->addWidget(open);
    head->addWidget(save_);

    QPushButton* files = button(QStringLiteral("&Файлы встреч..."), "files", this);
    QPushButton* folder = button(QStringLiteral("П&апка..."), "folder", this);
    QPushButton* addRound = button(QStringLiteral("&Добавить этап..."), "addRound", this);
    auto* roundsPanel = new QVBoxLayout;
    roundsPanel->addWidget(labelled(QStringLiteral("&Этапы:"), rounds_, "rounds"));
    roundsPanel->addWidget(rounds_, 1);
    roundsPanel->addWidget(labelled(QStringLiteral("Наз&вание этапа:"), roundName_, "roundName"));
    roundsPanel->addWidget(roundName_);
    roundName_->setPlaceholderText(QStringLiteral("название встречи или дата и файл"));
    auto* roundButtons = new QGridLayout;
    roundButtons->addWidget(addRound, 0, 0);
    roundButtons->addWidget(removeRound_, 0, 1);
    roundButtons->addWidget(roundUp_, 1, 0);
    roundButtons->addWidget(roundDown_, 1, 1);
    roundButtons->addWidget(files, 2, 0);
    roundButtons->addWidget(folder, 2, 1);
    roundsPanel->addLayout(roundButtons);

    auto* dropLabel = new QLabel(QStringLiteral("&Не считать худших этапов:"), this);
    dropLabel->setBuddy(drop_);
    drop_->setObjectName(QStringLiteral("dropWorst"));
    drop_->setAccessibleName(QStringLiteral("Не считать худших этапов"));
    // The spin box clamps whatever showSeason sets to this range, so dropWorst() is never
    // negative.
    drop_->setRange(0, 99);
    unfinished_->setObjectName(QStringLiteral("countUnfinished"));
    unfinished_->setAccessibleName(QStringLiteral("Считать неоконченные этапы"));

    table_->setObjectName(QStringLiteral("seasonTable"));
    table_->setAccessibleName(QStringLiteral("Таблица чемпионата"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // Sets the mode for the whole header; showTable later sets it again column by column, as the
    // last one is to stretch.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* tableLabel = new QLabel(QStringLiteral("&Таблица:"), this);
    tableLabel->setBuddy(table_);

    similar_->setObjectName(QStringLiteral("similarNames"));
    similar_->setAccessibleName(QStringLiteral("Похожие имена"));
    similar_->setWordWrap(true);
    similar_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* mergeRow = new QHBoxLayout;
    mergeRow->addWidget(labelled(QStringLiteral("Похожие и&мена:"), similarPairs_, "similarPairs"));
    mergeRow->addWidget(similarPairs_, 1);
    mergeRow->addWidget(labelled(QStringLiteral("Показывать &как:"), mergeShown_, "mergeShown"));
    mergeRow->addWidget(mergeShown_, 1);
    mergeRow->addWidget(merge_);

    auto* choose = new QHBoxLayout;
    choose->addWidget(dropLabel);
    choose->addWidget(drop_);
    choose->addSpacing(16);
    choose->addWidget(labelled(QStringLiteral("О&чки за места:"), points_, "seasonPoints"));
    choose->addWidget(points_, 1);
    choose->addSpacing(16);
    choose->addWidget(unfinished_);

    auto* tablePanel = new QVBoxLayout;
    tablePanel->addLayout(choose);
    tablePanel->addWidget(tableLabel);
    tablePanel->addWidget(table_, 1);
    tablePanel->addWidget(similar_);
    tablePanel->addLayout(mergeRow);

    auto* middle = new QHBoxLayout;
    middle->addLayout(roundsPanel, 0);
    middle->addLayout(tablePanel, 1);
    // With stretch 0 for the rounds panel and 1 for the table panel, the cap makes extra window
    // width go to the table.
    rounds_->setMaximumWidth(280);

    // Its own "Закрыть": a standard button would take Qt's wording, English without its translations.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(button(QStringLiteral("&Закрыть"), "close", this), QDialogButtonBox::RejectRole);
    // ActionRole buttons neither accept nor reject, so printing or saving leaves the dialog open.
    // Just the close button, with RejectRole, leads to reject().
    buttons->addButton(print_, QDialogButtonBox::ActionRole);
    buttons->addButton(pdf_, QDialogButtonBox::ActionRole);
    buttons->addButton(csv_, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);

    // Nothing is loaded yet, so these have nothing to act on. Each is switched on where its data
    // arrives: printing and saving the table in showTable, the round buttons in roundChosen,
    // merging in similarChosen.
    for (QPushButton* made : {print_, pdf_, csv_, removeRound_, roundUp_, roundDown_, merge_})
        made->setEnabled(false);
    roundName_->setEnabled(false);
    similar_->hide();

    connect(files, &QPushButton::clicked, this, &SeasonDialog::filesWanted);
    connect(folder, &QPushButton::clicked, this, &SeasonDialog::folderWanted);
    // setValue emits valueChanged just as typing does. Without the guard, showing a season would
    // report its own number back as a choice of the user.
    connect(drop_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!showing_)
            emit dropChanged(value);
    });
    connect(unfinished_, &QCheckBox::toggled, this, [this] {
        if (!showing_)
            emit unfinishedChanged();
    });
    points_->setPlaceholderText(QStringLiteral("очки за гонку каждой встречи"));
    points_->setToolTip(QStringLiteral("Очки за 1-е, 2-е, 3-е... место во встрече через запятую, например: 25, 18, 15"));
    // editingFinished comes on Enter and again on losing focus, even with the text untouched. The
    // modified flag is set by typing and reset by setText, so one edit gives one pointsChanged. It
    // is cleared before the emit because a handler that opens a message box takes the focus away,
    // and that second editingFinished must find it false.
    connect(points_, &QLineEdit::editingFinished, this, [this] {
        if (!showing_ && points_->isModified()) {
            points_->setModified(false);
            emit pointsChanged();
        }
    });
    // textEdited, unlike textChanged, is not emitted by setText, so the title and the round name
    // need no showing_ guard.
    connect(title_, &QLineEdit::textEdited, this, &SeasonDialog::titleChanged);
    connect(roundName_, &QLineEdit::textEdited, this, &SeasonDialog::roundRenamed);
    connect(rounds_, &QListWidget::currentRowChanged, this, &SeasonDialog::roundChosen);
    connect(open, &QPushButton::clicked, this, &SeasonDialog::openWanted);
    connect(save_, &QPushButton::clicked, this, &SeasonDialog::saveWanted);
    connect(addRound, &QPushButton::clicked, this, &SeasonDialog::addRoundWanted);
    connect(removeRound_, &QPushButton::clicked, this, &SeasonDialog::removeRoundWanted);
    connect(roundUp_, &QPushButton::clicked, this, [this] { emit moveRoundWanted(-1); });
    connect(roundDown_, &QPushButton::clicked, this, [this] { emit moveRoundWanted(+1); });
    // This one is not muted by showing_: it also runs while showTable refills the combo box, which
    // is why pairs_ must be up to date by then.
    connect(similarPairs_, &QComboBox::currentIndexChanged, this, &SeasonDialog::similarChosen);
    // The combo index picks the pair, and the bounds check covers -1, the index of an empty box.
    // The spelling sent is the one selected in mergeShown_, which similarChosen filled from the
    // same pair.
    connect(merge_, &QPushButton::clicked, this, [this] {
        const int at = similarPairs_->currentIndex();
        if (at >= 0 && static_cast<std::size_t>(at) < pairs_.size())
            emit mergeWanted(pairs_[static_cast<std::size_t>(at)], mergeShown_->currentText());
    });
    connect(print_, &QPushButton::clicked, this, &SeasonDialog::printWanted);
    connect(pdf_, &QPushButton::clicked, this, &SeasonDialog::pdfWanted);
    connect(csv_, &QPushButton::clicked, this, &SeasonDialog::csvWanted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Can be called again at any time, even while the user is typing: text that is already right is
// not rewritten, and the points field is left alone while it has the focus.
void SeasonDialog::showSeason(const SeasonDocument& season, const QStringList& roundTexts)
{
    showing_ = true;
    // Read before clear(), which resets the current row to -1.
    const int current = rounds_->currentRow();
    // setText puts the cursor at the end, so writing the same title again would move it away from
    // where the user is typing.
    if (title_->text() != QString::fromStdString(season.title))
        title_->setText(QString::fromStdString(season.title));
    drop_->setValue(season.dropWorst);
    unfinished_->setChecked(season.countUnfinished);
    QStringList points;
    for (const int p : season.points)
        points << QString::number(p);
    // Skipped during editing, or a half-typed list would be replaced by the document's. Otherwise
    // points 25, 18, 15 show as "25, 18, 15", and an empty list leaves the placeholder visible.
    if (!points_->hasFocus())
        points_->setText(points.join(QStringLiteral(", ")));
    rounds_->clear();
    rounds_->addItems(roundTexts);
    // Bounded by both the shown items and the document's rounds, so lists of different lengths
    // cannot run past either end.
    for (int r = 0; r < rounds_->count() && static_cast<std::size_t>(r) < season.rounds.size(); ++r) {
        QListWidgetItem* item = rounds_->item(r);
        // The item's text is what the list displays; the name as stored in the document travels
        // separately in UserRole, for roundChosen to put into the edit field.
        item->setData(Qt::UserRole, QString::fromStdString(season.rounds[static_cast<std::size_t>(r)].name));
        item->setToolTip(QDir::toNativeSeparators(QString::fromStdString(season.rounds[static_cast<std::size_t>(r)].file)));
    }
    // Must be off before the row is restored, since roundChosen returns at once while it is on.
    showing_ = false;
    // Keeps the row, or falls back to the last one: with row 3 current and 3 rounds left, min(3,
    // 2) gives 2. With no rounds it gives -1, no selection, and an earlier -1 stays -1.
    setCurrentRound(std::min(current, static_cast<int>(roundTexts.size()) - 1));
    // Called by hand because currentRowChanged is silent when the row does not change, as from -1
    // to -1, and the buttons and name field must still match the new list.
    roundChosen();
    save_->setEnabled(true);
    const QString title = QString::fromStdString(tidiedName(season.title));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Чемпионат") : QStringLiteral("Чемпионат — ") + title);
}

int SeasonDialog::currentRound() const
{
    return rounds_->currentRow();
}

// A change of row reaches roundChosen through currentRowChanged, so the buttons and the name field
// follow; -1 clears the selection.
void SeasonDialog::setCurrentRound(int round)
{
    rounds_->setCurrentRow(round);
}

QString SeasonDialog::title() const
{
    return title_->text();
}

QString SeasonDialog::roundName() const
{
    return roundName_->text();
}

QString SeasonDialog::pointsText() const
{
    return points_->text();
}

bool SeasonDialog::countUnfinished() const
{
    return unfinished_->isChecked();
}

// Brings the round buttons and the name field in line with the selected row. Of three rounds, the
// first can only go down (0 + 1 < 3) and the last only up (2 + 1 is not below 3); with no row all
// are disabled and the name is emptied.
void SeasonDialog::roundChosen()
{
    if (showing_)
        return;
    const int at = rounds_->currentRow();
    const bool any = at >= 0;
    removeRound_->setEnabled(any);
    roundUp_->setEnabled(at > 0);
    roundDown_->setEnabled(any && at + 1 < rounds_->count());
    roundName_->setEnabled(any);
    // The name as given, empty when the round goes by its default.
    const QVariant given = any ? rounds_->item(at)->data(Qt::UserRole) : QVariant();
    // Rewriting equal text would throw the cursor to the end, which would disturb typing in the
    // middle of a name if the season is shown anew after a keystroke.
    if (roundName_->text() != given.toString())
        roundName_->setText(given.toString());
}

// Offers the two spellings of the chosen pair, the first preselected because the box was just
// emptied. With no pair chosen the box stays empty and merging is disabled.
void SeasonDialog::similarChosen()
{
    const int at = similarPairs_->currentIndex();
    mergeShown_->clear();
    if (at >= 0 && static_cast<std::size_t>(at) < pairs_.size()) {
        const SimilarNames& pair = pairs_[static_cast<std::size_t>(at)];
        mergeShown_->addItems({QString::fromStdString(pair.first), QString::fromStdString(pair.second)});
    }
    merge_->setEnabled(at >= 0);
}

int SeasonDialog::dropWorst() const
{
    return drop_->value();
}

// Columns are place, name, one per round, total and what decided. With 3 rounds that makes 7:
// rounds in 2 to 4, the total in 5 and the deciding rule in 6.
void SeasonDialog::showTable(const SeasonTable& season, const QStringList& notes)
{
    QStringList headers{QStringLiteral("Место"), QStringLiteral("Имя")};
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        const SeasonTable::Round& round = season.rounds[r];
        // The name over the date; a long name cut so that a season of many
        // rounds keeps «Итого» in view, whole in the tooltip.
        const QDate date = QDate::fromString(QString::fromStdString(round.date), Qt::ISODate);
        QString name = QString::fromStdString(round.name);
        if (name.isEmpty())
            name = QStringLiteral("Этап %1").arg(r + 1);
        // Up to 14 characters stay whole; a longer name becomes 13 and the ellipsis, so never over
        // 14. Trimming avoids a space before the ellipsis when the cut falls between words.
        if (name.size() > 14)
            name = name.left(13).trimmed() + QStringLiteral("…");
        // A missing or unreadable date gives an invalid QDate, and the header is then the name
        // alone.
        headers << (date.isValid() ? name + u'\n' + date.toString(QStringLiteral("dd.MM.yy")) : name);
    }
    headers << QStringLiteral("Итого") << QStringLiteral("Решило");
    // Drops the old items and headers but keeps the dimensions, so the column and row counts are
    // set explicitly. The labels must be set before the tooltips below, since setting them creates
    // the header items that are then looked up.
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        const SeasonTable::Round& round = season.rounds[r];
        table_->horizontalHeaderItem(static_cast<int>(r) + 2)
            ->setToolTip(QString::fromStdString(round.name) + (round.unfinished ? QStringLiteral(" (не окончен)") : QString()));
    }
    table_->setRowCount(static_cast<int>(season.rows.size()));
    for (std::size_t i = 0; i < season.rows.size(); ++i) {
        const SeasonRow& row = season.rows[i];
        const int at = static_cast<int>(i);
        table_->setItem(at, 0, cell(QString::number(row.place)));
        table_->setItem(at, 1, cell(QString::fromStdString(row.name), Qt::AlignLeft | Qt::AlignVCenter));
        for (std::size_t r = 0; r < row.rounds.size(); ++r) {
            const SeasonCell& round = row.rounds[r];
            // As the printed table: "(93)" left out of the total, "—" not attended.
            QString text = round.attended ? QString::number(round.points) : QStringLiteral("—");
            // A round not attended keeps its bare dash even when dropped, as there are no points
            // to bracket.
            if (round.dropped && round.attended)
                text = QStringLiteral("(%1)").arg(text);
            table_->setItem(at, static_cast<int>(r) + 2, cell(text));
        }
        // Counted from the row's own cells, so each row needs one cell per round of the season for
        // its total to land under «Итого».
        const int last = static_cast<int>(row.rounds.size()) + 2;
        table_->setItem(at, last, cell(QString::number(row.total)));
        table_->setItem(at, last + 1,
                        cell(QString::fromStdString(seasonRuleText(row.decidedBy)), Qt::AlignLeft | Qt::AlignVCenter));
    }
    // «Итого» and every round stay in view: the column of what decided takes
    // what is left, cut where it must, whole in its tooltip.
    const int decided = table_->columnCount() - 1;
    // Repeated on every call because the number of rounds, and with it the index of the stretching
    // column, can differ from the last table.
    for (int c = 0; c < table_->columnCount(); ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, c == decided ? QHeaderView::Stretch
                                                                          : QHeaderView::ResizeToContents);
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (QTableWidgetItem* item = table_->item(r, decided))
            item->setToolTip(item->text());
    }
    QStringList below;
    if (const std::string similar = similarNamesText(season.similar); !similar.empty())
        below << QString::fromStdString(similar);
    if (const std::string leftOut = leftOutText(season); !leftOut.empty())
        below << QString::fromStdString(leftOut);
    below << notes;
    // Must come before the combo box is touched: clear() and the first addItem() change its index
    // and so run similarChosen, which reads pairs_.
    pairs_ = season.similar;
    similarPairs_->clear();
    for (const SimilarNames& pair : pairs_)
        similarPairs_->addItem(QString::fromStdString(pair.first + " — " + pair.second));
    similarPairs_->setEnabled(!pairs_.empty());
    mergeShown_->setEnabled(!pairs_.empty());
    // An empty box that stays empty emits no index change, so the merge controls are brought up to
    // date by hand.
    similarChosen();
    similar_->setText(below.join(u'\n'));
    // Hidden when there is nothing to say, so that the empty label takes no room under the table.
    similar_->setVisible(!below.isEmpty());
    // Printing and saving depend on there being rounds, not rows.
    const bool any = !season.rounds.empty();
    for (QPushButton* made : {print_, pdf_, csv_})
        made->setEnabled(any);
}

} // namespace tarvelon
