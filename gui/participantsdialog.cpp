/*
 * Lets the user edit the meeting's title and the participants' names, by typing or by pasting a
 * column of text. Typed and pasted names both land in the table's second column, where the
 * itemChanged handler cleans them and the notice reports what was altered. The names the dialog
 * was given stay untouched in original_; names() lays the table and title over a copy of them, and
 * edit() returns that copy only when the dialog is accepted.
 */
#include "gui/participantsdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelon {

// A negative count becomes 0, which gives a table without rows and leaves only the title to edit.
ParticipantsDialog::ParticipantsDialog(const ParticipantNames& names, int peoples, QWidget* parent)
    : QDialog(parent),
      original_(names),
      peoples_(std::max(peoples, 0)),
      title_(new QLineEdit(names.title(), this)),
      table_(new QTableWidget(peoples_, 2, this)),
      notice_(new QLabel(this))
{
    setObjectName(QStringLiteral("ParticipantsDialog"));
    setWindowTitle(QStringLiteral("Участники"));
    auto* titleLabel = new QLabel(QStringLiteral("&Название встречи (печатается в заголовке страниц):"), this);
    titleLabel->setBuddy(title_);
    title_->setObjectName(QStringLiteral("meetingTitle"));
    title_->setAccessibleName(QStringLiteral("Название встречи"));
    title_->setPlaceholderText(QStringLiteral("например, Кубок клуба, 3 этап"));
    title_->setMaxLength(MaxNameLength);
    auto* label = new QLabel(QStringLiteral("&Имена участников (можно вставить столбец из таблицы):"), this);
    label->setBuddy(table_);
    table_->setObjectName(QStringLiteral("namesTable"));
    table_->setAccessibleName(QStringLiteral("Имена участников"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Имя")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < peoples_; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // Without the editable flag the number can be selected but not typed over.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(row, 0, number);
        table_->setItem(row, 1, new QTableWidgetItem(names.nameOf(row + 1)));
    }
    // Starts on the first name, so a paste made at once begins with participant 1.
    if (peoples_ > 0)
        table_->setCurrentCell(0, 1);
    // Routes the table's key presses through eventFilter(). The rows are filled before the handler
    // below is connected, so loading the names neither cleans them nor sets a notice.
    table_->installEventFilter(this);
    // A typed name is cleaned as a pasted one is, and the notice says when it was cut.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 1)
            return;
        NamesText typed;
        bool cut = false;
        const QString clean = cleanName(item->text(), &cut);
        // A clean text also leaves the notice alone, so an earlier remark stays until another one
        // replaces it.
        if (clean == item->text())
            return;
        typed.cutNames = cut ? 1 : 0;
        item->setText(clean); // comes back here clean, and so stops
        notice_->setText(namesNotice(typed));
    });

    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->setAccessibleName(QStringLiteral("Замечания"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // The action role makes the button neither accept nor reject, so the dialog stays open after a
    // paste.
    QPushButton* pasteButton = buttons->addButton(QStringLiteral("&Вставить"), QDialogButtonBox::ActionRole);
    pasteButton->setObjectName(QStringLiteral("pasteButton"));
    connect(pasteButton, &QPushButton::clicked, this, [this] { paste(QApplication::clipboard()->text()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The table first, so that it has the keyboard and a paste lands in it.
    setTabOrder(table_, title_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(table_);
    layout->addWidget(notice_);
    layout->addWidget(titleLabel);
    layout->addWidget(title_);
    layout->addWidget(buttons);
    resize(420, 480);
}

ParticipantNames ParticipantsDialog::names() const
{
    // Starting from the original keeps the names past the table: with 8 rows, the name of
    // participant 9 comes back as it was given.
    ParticipantNames names = original_;
    for (int row = 0; row < peoples_; ++row) {
        const QTableWidgetItem* item = table_->item(row, 1);
        bool cut = false;
        // Names that were loaded and never edited get cleaned here for the first time. A missing
        // item reads as empty text, and the cut flag is ignored because the dialog is done with
        // notices.
        names.setName(row + 1, cleanName(item ? item->text() : QString(), &cut));
    }
    names.setTitle(title_->text());
    return names;
}

void ParticipantsDialog::paste(const QString& text)
{
    // The paste starts at the current row: row index 2 gives participant 3. With no current cell
    // currentRow() is -1, which max() lifts to 0, so it starts at participant 1.
    const int first = std::max(table_->currentRow(), 0) + 1;
    const NamesText read = readNamesText(text, peoples_, first);
    // Each number must have a row, as item() gives null outside the table; that is why peoples_
    // goes into the reading. Rows that the text does not reach keep their names.
    for (const auto& [number, name] : read.names)
        table_->item(number - 1, 1)->setText(name);
    // Set after the loop because each setText() above can run the itemChanged handler, which may
    // write a notice of its own; the one for the whole paste has to come last.
    notice_->setText(namesNotice(read));
}

bool ParticipantsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        paste(QApplication::clipboard()->text());
        // Returning true ends the key press here, so the table does not handle it as well. Other
        // events go on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<ParticipantNames> QtNamesEditor::edit(QWidget* parent, const ParticipantNames& names, int peoples)
{
    ParticipantsDialog dialog(names, peoples, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancelling returns nothing rather than the old names, so the caller can tell it from an
    // accepted dialog without changes.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.names();
}

} // namespace tarvelon
