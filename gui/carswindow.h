#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace tarvelon {

struct CarPerformanceTables;

// "Машины": what the results say about each car once the drivers' strength
// is taken out, and the participants' places with the cars taken out, for
// information. Shows what it is given; the commands keep it on the meeting.
class CarsWindow : public QWidget {
    Q_OBJECT
public:
    explicit CarsWindow(QWidget* parent = nullptr);

    void showTables(const CarPerformanceTables& tables);

    QTableWidget* carsTable() const { return cars_; }
    QTableWidget* adjustedTable() const { return adjusted_; }
    QString verdict() const;

private:
    QLabel* heading_;
    QTableWidget* cars_;
    QLabel* verdict_;
    QLabel* adjustedCaption_;
    QTableWidget* adjusted_;
};

} // namespace tarvelon
