#pragma once

#include "engine/day/meeting.h"
#include "gui/heatvoice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class QAction;
class QMenu;
class QSettings;

namespace tarvelon {

// "Объявлять заезды": as the board moves on to a new heat, the voice calls
// it ("Заезд восьмой. Машина один — …") and the heat to get ready; F9 says
// the current call again. Off until the operator turns it on, and
// remembered. Where there is no voice, the item says so and stays off.
// The voice is made on a thread of its own the first time it is wanted:
// a speech engine may take seconds to start, and the window must not wait.
class HeatCaller : public QObject {
public:
    struct Services {
        // Where the choice is remembered; must be set.
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // Null: the system's speech, made only once the item is on. Called
        // on another thread.
        HeatVoiceFactory makeVoice;
    };

    // Adds its items to the board's menu `menu`; F9 works in every window of the program.
    HeatCaller(QMenu& menu, Services services);
    ~HeatCaller() override;

    // What the board shows now: a heat other than the last one called is called.
    void boardShown(const Meeting& meeting, int cursor);

    QAction* announceAction() const { return announce_; }
    QAction* repeatAction() const { return repeat_; }

private:
    void setOn(bool on);
    void voiceMade(std::shared_ptr<HeatVoice> voice);
    bool speaking() const;
    void say();

    Services services_;
    QAction* const announce_;
    QAction* const repeat_;
    std::shared_ptr<HeatVoice> voice_;
    std::thread making_;
    int calledHeat_ = 0;
    QString call_;
};

} // namespace tarvelon
