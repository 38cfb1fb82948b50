/*
 * Lists the choices as table rows and gives back the index of the one taken. A row number, an
 * index into texts_ and an index into the caller's vector are the same number, so rows must not be
 * sorted or left out. The constructor fills the table and texts_ together and then selects a row;
 * each change of selection goes through showSelected, which puts that row's sentence under the
 * table.
 */
#include "gui/restchoicedialog.h"

#include "base/resttext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelon {
namespace {

QString capitalized(QString text)
{
    // Indexing an empty string would be out of range, so it is returned unchanged.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Makes a cell that can be selected but not edited, with the row's whole sentence as its tool tip.
// The caller must hand it to the table, which then owns it.
QTableWidgetItem* cell(const QString& text, const QString& whole)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(whole);
    return item;
}

QTableWidgetItem* numberCell(std::int64_t number, const QString& whole)
{
    QTableWidgetItem* item = cell(QString::number(number), whole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

RestChoiceDialog::RestChoiceDialog(const std::vector<RestChoice>& choices, std::size_t recommended, QWidget* parent)
    : QDialog(parent),
      table_(new QTableWidget(static_cast<int>(choices.size()), 5, this)),
      selected_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Отдых между заездами"));
    auto* intro = new QLabel(QStringLiteral("Отдых между заездами стоит оценки или встреч пар. "
                                            "Выберите &расстановку:"),
                             this);
    intro->setWordWrap(true);
    // Makes the label's Alt shortcut move the focus to the table.
    intro->setBuddy(table_);
    table_->setObjectName(QStringLiteral("RestChoices"));
    table_->setAccessibleName(QStringLiteral("Варианты расстановки"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Подряд ездят"), QStringLiteral("Оценка"),
                                       QStringLiteral("Не встречаются пар"), QStringLiteral("Пары встречаются"),
                                       QStringLiteral("Пар с одними и теми же заездами")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the buttons instead of walking through its cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    QStringList rowNames;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const RestChoice& choice = choices[i];
        const QString whole = capitalized(restChoiceText(choice)) + u'.';
        // Added once per choice, in row order, because showSelected looks the sentence up by row
        // number.
        texts_.push_back(whole);
        const int row = static_cast<int>(i);
        table_->setItem(row, 0, cell(choice.backToBack > 0 ? timesText(choice.backToBack) : QStringLiteral("никто"), whole));
        table_->setItem(row, 1, numberCell(choice.score, whole));
        table_->setItem(row, 2, numberCell(choice.neverMeet, whole));
        table_->setItem(row, 3,
                        cell(QStringLiteral("от %1 до %2").arg(choice.fewestMeetings).arg(choice.mostMeetings), whole));
        table_->setItem(row, 4, numberCell(choice.twinPairs, whole));
        // Names count from 1 while indexes count from 0: index 2 is shown as variant 3. A
        // `recommended` past the end marks no row, though the last one gets selected below.
        rowNames << (i == recommended ? QStringLiteral("Вариант %1 (советуем)").arg(i + 1)
                                      : QStringLiteral("Вариант %1").arg(i + 1));
    }
    table_->setVerticalHeaderLabels(rowNames);
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Adds up the header, the rows and both frame edges to make room for every row: a header of
    // 24, three rows of 30 and a frame of 1 give 24 + 90 + 2 = 116.
    int height = table_->horizontalHeader()->height() + 2 * table_->frameWidth();
    for (int row = 0; row < table_->rowCount(); ++row)
        height += table_->rowHeight(row);
    table_->setFixedHeight(height);
    // Summed after resizeColumnsToContents, so it uses the fitted widths. It is only a minimum: in
    // a wider dialog the last column takes the extra space.
    int width = table_->verticalHeader()->sizeHint().width() + 2 * table_->frameWidth();
    for (int column = 0; column < table_->columnCount(); ++column)
        width += table_->columnWidth(column);
    table_->setMinimumWidth(width);

    selected_->setObjectName(QStringLiteral("ChoiceText"));
    selected_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* take = buttons->button(QDialogButtonBox::Ok);
    take->setText(QStringLiteral("&Взять вариант"));
    take->setObjectName(QStringLiteral("TakeChoice"));
    take->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Оставить как было"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &RestChoiceDialog::showSelected);
    // The first click of the pair has already selected the row, so chosen() returns the one
    // double-clicked.
    connect(table_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(table_);
    layout->addWidget(selected_);
    layout->addWidget(buttons);
    // Without the check for an empty list, size() - 1 would wrap round to a huge number. Otherwise
    // the index is held to the last row: 9 with four choices selects row 3.
    if (!choices.empty())
        table_->selectRow(static_cast<int>(std::min(recommended, choices.size() - 1)));
    // An empty table sends no selection signal, so the text is set here once in any case.
    showSelected();
    table_->setFocus();
}

std::size_t RestChoiceDialog::chosen() const
{
    const int row = table_->currentRow();
    // With no current row, currentRow() is -1 and the result is 0. In an empty table that is no
    // real row, which is why showSelected compares it with texts_.size().
    return row >= 0 ? static_cast<std::size_t>(row) : 0;
}

void RestChoiceDialog::showSelected()
{
    const std::size_t row = chosen();
    selected_->setText(row < texts_.size() ? texts_[row] : QString());
    // Read out with the table, which a screen reader names by its cells only.
    table_->setAccessibleDescription(selected_->text());
}

std::optional<std::size_t> QtRestChoiceQuestion::ask(QWidget* parent, const std::vector<RestChoice>& choices,
                                                     std::size_t recommended)
{
    RestChoiceDialog dialog(choices, recommended, parent);
    // Esc and closing the window count as a cancel too, so an index is returned only after the
    // take button, Enter or a double click.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace tarvelon
