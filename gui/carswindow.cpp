/*
 * Shows figures about the cars as two tables, a chart and a verdict, and calculates none of them.
 * showTables() and showChart() each replace what was there and do not call one another, so the
 * caller must pass both the same performance data for the chart to match its table.
 */
#include "gui/carswindow.h"

#include "engine/day/carperformance.h"
#include "print/carschart.h"

#include <QChartView>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstddef>

namespace tarvelon {

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The first row names the columns; the rest are the table's rows.
void fill(QTableWidget& table, const std::vector<std::vector<std::string>>& rows)
{
    table.clear();
    // An empty table has no header row to read, and `rows.size() - 1` below would wrap round.
    if (rows.empty()) {
        table.setRowCount(0);
        table.setColumnCount(0);
        return;
    }
    QStringList header;
    for (const std::string& name : rows.front())
        header << text(name);
    // Comes before the labels, because Qt sets labels just for columns that exist.
    table.setColumnCount(static_cast<int>(header.size()));
    table.setHorizontalHeaderLabels(header);
    table.setRowCount(static_cast<int>(rows.size() - 1));
    // Body rows start at 1 and land one higher in the widget: five rows give a header and table
    // rows 0 to 3. A row may be shorter than the header, leaving cells empty, but not longer,
    // since `header[c]` is read for each cell.
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(text(rows[r][c]));
            // Numbers line up on the right; names and intervals read from the left.
            const bool words = header[static_cast<int>(c)] == QStringLiteral("Имя")
                               || header[static_cast<int>(c)] == QStringLiteral("Интервал");
            item->setTextAlignment(Qt::AlignVCenter | (words ? Qt::AlignLeft : Qt::AlignRight));
            table.setItem(static_cast<int>(r - 1), static_cast<int>(c), item);
        }
    // Done after filling, as the widths are measured from the contents.
    table.resizeColumnsToContents();
}

QTableWidget* readOnlyTable(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the table instead of moving from cell to cell, so the window's tab order can be
    // followed by keyboard.
    table->setTabKeyNavigation(false);
    return table;
}

} // namespace

CarsWindow::CarsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      heading_(new QLabel(this)),
      cars_(readOnlyTable(QStringLiteral("carsTable"), QStringLiteral("Машины"), this)),
      verdict_(new QLabel(this)),
      adjustedCaption_(new QLabel(this)),
      adjusted_(readOnlyTable(QStringLiteral("adjustedTable"), QStringLiteral("С поправкой на машины"), this)),
      chart_(new QChartView(this))
{
    chart_->setObjectName(QStringLiteral("carsChart"));
    chart_->setAccessibleName(carsChartTitle());
    chart_->setAccessibleDescription(QStringLiteral("Рисунок к таблице «Машины»: столбец — влияние, черта — интервал."));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(220);
    setObjectName(QStringLiteral("carsWindow"));
    setWindowTitle(QStringLiteral("Машины"));
    heading_->setWordWrap(true);
    heading_->setBuddy(cars_);
    verdict_->setObjectName(QStringLiteral("verdict"));
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags: setting those changes the label's focus policy to click
    // only, and Tab would then pass the verdict by.
    verdict_->setFocusPolicy(Qt::StrongFocus);
    verdict_->setAccessibleName(QStringLiteral("Вывод"));
    QFont bold = verdict_->font();
    bold.setBold(true);
    verdict_->setFont(bold);
    adjustedCaption_->setWordWrap(true);
    adjustedCaption_->setBuddy(adjusted_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    // The stretch factors share the height the labels leave as 1:2:2 between cars, chart and
    // adjusted table; with the adjusted table hidden it is 1:2.
    layout->addWidget(cars_, 1);
    layout->addWidget(chart_, 2);
    layout->addWidget(verdict_);
    layout->addWidget(adjustedCaption_);
    layout->addWidget(adjusted_, 2);
    setTabOrder(cars_, verdict_);
    setTabOrder(verdict_, adjusted_);
    resize(700, 860);
}

void CarsWindow::showTables(const CarPerformanceTables& tables)
{
    QStringList heading;
    for (const std::string& line : tables.heading)
        heading << text(line);
    // The engine breaks the heading for a fixed-width text; here the label wraps it.
    heading_->setText(heading.join(u' '));
    fill(*cars_, tables.cars);
    cars_->setAccessibleDescription(heading_->text());
    verdict_->setText(text(tables.verdict));
    adjustedCaption_->setText(text(tables.adjustedCaption));
    // The caption and its table are hidden together when there are no adjusted rows, so no caption
    // stands over an empty space.
    adjustedCaption_->setVisible(!tables.adjusted.empty());
    fill(*adjusted_, tables.adjusted);
    adjusted_->setVisible(!tables.adjusted.empty());
    adjusted_->setAccessibleDescription(adjustedCaption_->text());
}

void CarsWindow::showChart(const CarPerformance& performance)
{
    QChart* old = chart_->chart();
    QChart* chart = carsChart(performance);
    chart->setBackgroundVisible(true);
    chart_->setChart(chart);
    // setChart() gives the previous chart back to the caller, so it is deleted here or each
    // refresh would leak one. Deleting it before the swap would leave the view holding a dead
    // chart.
    delete old;
}

QString CarsWindow::verdict() const
{
    return verdict_->text();
}

} // namespace tarvelon
