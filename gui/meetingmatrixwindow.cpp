/*
 * Shows one set of pair counts twice, as a chart on one tab and as a read-only table on the other.
 * The constructor builds the empty widgets, and each showMeetings() replaces the chart, the
 * descriptions, the headers and the cells together, so that both tabs show the same data.
 */
#include "gui/meetingmatrixwindow.h"

#include "engine/planning/pairmeetings.h"
#include "print/meetingmatrixchart.h"

#include <QChartView>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelon {

MeetingMatrixWindow::MeetingMatrixWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      tabs_(new QTabWidget(this)),
      view_(new QChartView(this)),
      table_(new QTableWidget(this))
{
    setObjectName(QStringLiteral("meetingMatrixWindow"));
    setWindowTitle(QStringLiteral("Кто с кем"));
    view_->setObjectName(QStringLiteral("meetingMatrixChart"));
    view_->setAccessibleName(QStringLiteral("Кто с кем встречался"));
    view_->setRenderHint(QPainter::Antialiasing);
    // Lets the chart take the keyboard focus by Tab as well as by a click.
    view_->setFocusPolicy(Qt::StrongFocus);
    table_->setObjectName(QStringLiteral("meetingMatrixTable"));
    table_->setAccessibleName(QStringLiteral("Кто с кем встречался: число общих заездов"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs_->addTab(view_, QStringLiteral("&Рисунок"));
    tabs_->addTab(table_, QStringLiteral("&Таблица"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    resize(900, 900);
}

// Null before the first showMeetings(), because the view starts with a plain QChart of its own.
MeetingMatrixChart* MeetingMatrixWindow::chart() const
{
    return qobject_cast<MeetingMatrixChart*>(view_->chart());
}

void MeetingMatrixWindow::showMeetings(const PairMeetings& meetings, const QStringList& names)
{
    // Fetched before setChart(), which releases the old chart to the caller; it is deleted only
    // once the view has let go of it.
    QChart* old = view_->chart();
    auto* chart = new MeetingMatrixChart(meetings);
    chart->setBackgroundVisible(true);
    view_->setChart(chart); // the view owns the new chart, and only that
    delete old;
    const QString title = meetingMatrixTitle(meetings);
    view_->setAccessibleDescription(title + QStringLiteral(". Числа — на вкладке «Таблица»."));
    table_->setAccessibleDescription(title);

    // clear() drops the items and header texts but keeps the size, so the size is set separately
    // for the new count.
    table_->clear();
    table_->setRowCount(meetings.peoples);
    table_->setColumnCount(meetings.peoples);
    QStringList headers;
    // A missing or empty name falls back to the number: with two names and three participants the
    // third header is "3".
    for (int p = 1; p <= meetings.peoples; ++p)
        headers << (p <= names.size() && !names[p - 1].isEmpty() ? names[p - 1] : QString::number(p));
    table_->setHorizontalHeaderLabels(headers);
    table_->setVerticalHeaderLabels(headers);
    // Fills both halves of the square, so a pair can be looked up from either side. Participants
    // count from 1 and cells from 0: the pair 2 and 5 goes to row 1, column 4. The table owns the
    // items and deletes them when they are replaced or cleared.
    for (int p1 = 1; p1 <= meetings.peoples; ++p1)
        for (int p2 = 1; p2 <= meetings.peoples; ++p2) {
            auto* item = new QTableWidgetItem(p1 == p2 ? QStringLiteral("—") : QString::number(meetings.at(p1, p2)));
            item->setTextAlignment(Qt::AlignCenter);
            table_->setItem(p1 - 1, p2 - 1, item);
        }
    table_->resizeColumnsToContents();
}

} // namespace tarvelon
