#include "gui/seasondialog.h"

#include "base/meetingfile.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelon {

std::optional<QStringList> QtSeasonFilesDialog::askFiles(QWidget* parent, const QString& folder)
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Файлы встреч чемпионата"), folder,
        QStringLiteral("Встречи (*.%1);;Все файлы (*)").arg(QLatin1String(MeetingFileExtension)));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtSeasonFilesDialog::askFolder(QWidget* parent, const QString& folder)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка со встречами чемпионата"), folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

namespace {

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    // Enter in the spin box must not open a file dialog.
    made->setAutoDefault(false);
    made->setAccessibleName(QString(text).remove(u'&').remove(QStringLiteral("...")));
    return made;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

SeasonDialog::SeasonDialog(QWidget* parent)
    : QDialog(parent),
      table_(new QTableWidget(this)),
      similar_(new QLabel(this)),
      drop_(new QSpinBox(this)),
      print_(button(QStringLiteral("&Печать..."), "print", this)),
      pdf_(button(QStringLiteral("Сохранить &PDF..."), "pdf", this)),
      csv_(button(QStringLiteral("Сохранить &CSV..."), "csv", this))
{
    setObjectName(QStringLiteral("seasonDialog"));
    setWindowTitle(QStringLiteral("Чемпионат"));
    resize(760, 460);

    QPushButton* files = button(QStringLiteral("&Файлы встреч..."), "files", this);
    QPushButton* folder = button(QStringLiteral("П&апка..."), "folder", this);
    auto* dropLabel = new QLabel(QStringLiteral("&Не считать худших этапов:"), this);
    dropLabel->setBuddy(drop_);
    drop_->setObjectName(QStringLiteral("dropWorst"));
    drop_->setAccessibleName(QStringLiteral("Не считать худших этапов"));
    drop_->setRange(0, 99);

    table_->setObjectName(QStringLiteral("seasonTable"));
    table_->setAccessibleName(QStringLiteral("Таблица чемпионата"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* tableLabel = new QLabel(QStringLiteral("&Таблица:"), this);
    tableLabel->setBuddy(table_);

    similar_->setObjectName(QStringLiteral("similarNames"));
    similar_->setAccessibleName(QStringLiteral("Похожие имена"));
    similar_->setWordWrap(true);
    similar_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* choose = new QHBoxLayout;
    choose->addWidget(files);
    choose->addWidget(folder);
    choose->addStretch();
    choose->addWidget(dropLabel);
    choose->addWidget(drop_);

    // Its own "Закрыть": a standard button would take Qt's wording, English without its translations.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(button(QStringLiteral("&Закрыть"), "close", this), QDialogButtonBox::RejectRole);
    buttons->addButton(print_, QDialogButtonBox::ActionRole);
    buttons->addButton(pdf_, QDialogButtonBox::ActionRole);
    buttons->addButton(csv_, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choose);
    layout->addWidget(tableLabel);
    layout->addWidget(table_, 1);
    layout->addWidget(similar_);
    layout->addWidget(buttons);

    for (QPushButton* made : {print_, pdf_, csv_})
        made->setEnabled(false);
    similar_->hide();

    connect(files, &QPushButton::clicked, this, &SeasonDialog::filesWanted);
    connect(folder, &QPushButton::clicked, this, &SeasonDialog::folderWanted);
    connect(drop_, &QSpinBox::valueChanged, this, &SeasonDialog::dropChanged);
    connect(print_, &QPushButton::clicked, this, &SeasonDialog::printWanted);
    connect(pdf_, &QPushButton::clicked, this, &SeasonDialog::pdfWanted);
    connect(csv_, &QPushButton::clicked, this, &SeasonDialog::csvWanted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int SeasonDialog::dropWorst() const
{
    return drop_->value();
}

void SeasonDialog::showTable(const SeasonTable& season, const QStringList& notes)
{
    QStringList headers{QStringLiteral("Место"), QStringLiteral("Имя")};
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        const SeasonTable::Round& round = season.rounds[r];
        // Dated as the text and the printed table date the rounds.
        const QDate date = QDate::fromString(QString::fromStdString(round.date), Qt::ISODate);
        // Day and month over the year: a season of many rounds keeps «Итого» in view.
        headers << (date.isValid() ? date.toString(QStringLiteral("dd.MM\nyyyy")) : QStringLiteral("Этап %1").arg(r + 1));
    }
    headers << QStringLiteral("Итого") << QStringLiteral("Решило");
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        const SeasonTable::Round& round = season.rounds[r];
        table_->horizontalHeaderItem(static_cast<int>(r) + 2)->setToolTip(QString::fromStdString(round.title));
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
            if (round.dropped && round.attended)
                text = QStringLiteral("(%1)").arg(text);
            table_->setItem(at, static_cast<int>(r) + 2, cell(text));
        }
        const int last = static_cast<int>(row.rounds.size()) + 2;
        table_->setItem(at, last, cell(QString::number(row.total)));
        table_->setItem(at, last + 1,
                        cell(QString::fromStdString(seasonRuleText(row.decidedBy)), Qt::AlignLeft | Qt::AlignVCenter));
    }
    // «Итого» and every round stay in view: the column of what decided takes
    // what is left, cut where it must, whole in its tooltip.
    const int decided = table_->columnCount() - 1;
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
    below << notes;
    similar_->setText(below.join(u'\n'));
    similar_->setVisible(!below.isEmpty());
    const bool any = !season.rounds.empty();
    for (QPushButton* made : {print_, pdf_, csv_})
        made->setEnabled(any);
}

} // namespace tarvelon
