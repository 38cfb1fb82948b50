#pragma once

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace tarvelon {

struct Meeting;

// The race through the day beside the standings: the places after each heat
// of the leading ten and of one participant the user picks.
class StandingsRacePanel : public QWidget {
    Q_OBJECT
public:
    explicit StandingsRacePanel(QWidget* parent = nullptr);

    // Draws the meeting's results as they stand; the pick stays while its participant is there.
    void showMeeting(const Meeting& meeting);

    QComboBox* picker() const { return picker_; }
    QChartView* chartView() const { return view_; }
    // Who the chart follows, leaders first.
    const std::vector<int>& followed() const { return followed_; }

private:
    void redraw();

    QLabel* const pickerLabel_;
    QComboBox* const picker_;
    QChartView* const view_;
    const Meeting* meeting_ = nullptr;
    std::vector<int> followed_;
};

} // namespace tarvelon
