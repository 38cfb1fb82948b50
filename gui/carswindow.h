#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace tarvelon {

struct CarPerformance;
struct CarPerformanceTables;

// "Машины": what the results say about each car once the drivers' strength
// is taken out, and the participants' places with the cars taken out, for
// information. Shows what it is given; the commands keep it on the meeting.
class CarsWindow : public QWidget {
    Q_OBJECT
public:
    explicit CarsWindow(QWidget* parent = nullptr);

    void showTables(const CarPerformanceTables& tables);
    // The effects as bars with their intervals, beside the table they are drawn from.
    void showChart(const CarPerformance& performance);
    QChartView* chartView() const { return chart_; }

    QTableWidget* carsTable() const { return cars_; }
    QTableWidget* adjustedTable() const { return adjusted_; }
    QString verdict() const;

private:
    QLabel* heading_;
    QTableWidget* cars_;
    QLabel* verdict_;
    QLabel* adjustedCaption_;
    QTableWidget* adjusted_;
    QChartView* chart_;
};

} // namespace tarvelon
