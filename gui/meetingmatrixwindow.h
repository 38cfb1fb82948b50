#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE
class QTabWidget;
class QTableWidget;

namespace tarvelon {

struct PairMeetings;
class MeetingMatrixChart;

// "Кто с кем": how often each pair of participants shares a heat, as the
// shaded matrix and as the table it is drawn from, for a screen reader and
// for copying. Shows what it is given; the commands keep it on the meeting.
class MeetingMatrixWindow : public QWidget {
    Q_OBJECT
public:
    explicit MeetingMatrixWindow(QWidget* parent = nullptr);

    // names[p - 1] heads participant p's row and column.
    void showMeetings(const PairMeetings& meetings, const QStringList& names);

    MeetingMatrixChart* chart() const;
    QTableWidget* table() const { return table_; }

private:
    QTabWidget* tabs_;
    QChartView* view_;
    QTableWidget* table_;
};

} // namespace tarvelon
