/*
 * Charts places heat by heat, with a picker that adds one participant to the leaders. showMeeting
 * refills the picker and redraws; a new pick redraws by itself from the same meeting. Each redraw
 * works the standings out afresh and replaces the whole chart, so the old one is never updated in
 * place. The meeting is held by pointer, not copied: it must stay alive as long as a pick can
 * still cause a redraw.
 */
#include "gui/standingsracepanel.h"

#include "engine/day/meeting.h"
#include "engine/day/participantname.h"
#include "engine/day/standingsrace.h"
#include "print/standingsracechart.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelon {

StandingsRacePanel::StandingsRacePanel(QWidget* parent)
    : QWidget(parent),
      pickerLabel_(new QLabel(QStringLiteral("&Добавить на график:"), this)),
      picker_(new QComboBox(this)),
      view_(new QChartView(this))
{
    setObjectName(QStringLiteral("StandingsRace"));
    picker_->setObjectName(QStringLiteral("RacePicker"));
    picker_->setAccessibleName(QStringLiteral("Добавить участника на график"));
    pickerLabel_->setBuddy(picker_);
    view_->setObjectName(QStringLiteral("RaceChart"));
    view_->setAccessibleName(standingsRaceTitle());
    view_->setAccessibleDescription(
        QStringLiteral("Места первой десятки и выбранного участника после каждого заезда; числа — в таблице итогов."));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(200);
    auto* row = new QHBoxLayout;
    row->addWidget(pickerLabel_);
    row->addWidget(picker_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(view_, 1);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
}

void StandingsRacePanel::showMeeting(const Meeting& meeting)
{
    meeting_ = &meeting;
    const int picked = picker_->currentData().toInt();
    // clear and addItem move the current index, and each move would redraw from a half-filled
    // list. With the signals held back there is one redraw, at the end.
    const QSignalBlocker quiet(picker_);
    picker_->clear();
    picker_->addItem(QStringLiteral("—"), 0);
    for (int p = 1; p <= meeting.peoples; ++p)
        picker_->addItem(QString::fromStdString(participantDisplayName(meeting.names, p, NameForm::NumberName)), p);
    // findData gives -1 when the participant is no longer listed; max turns that into row 0, the
    // dash.
    picker_->setCurrentIndex(std::max(0, picker_->findData(picked)));
    redraw();
}

void StandingsRacePanel::redraw()
{
    if (!meeting_)
        return;
    const StandingsInput input = standingsInputOf(*meeting_);
    const StandingsRace race = standingsRace(input);
    followed_ = leadingParticipants(computeStandings(input), RaceLeaders);
    const int picked = picker_->currentData().toInt();
    // The dash carries 0 and adds nobody. A pick already among the leaders is not added twice.
    if (picked > 0 && std::find(followed_.begin(), followed_.end(), picked) == followed_.end())
        followed_.push_back(picked);
    QStringList names;
    for (int p = 1; p <= meeting_->peoples; ++p)
        names << QString::fromStdString(participantDisplayName(meeting_->names, p, NameForm::NumberName));
    QChart* old = view_->chart();
    QChart* chart = standingsRaceChart(race, followed_, names);
    chart->setBackgroundVisible(true);
    view_->setChart(chart);
    // setChart hands the old chart back to the caller, so it is deleted here, once the view has
    // let go of it.
    delete old;
}

} // namespace tarvelon
