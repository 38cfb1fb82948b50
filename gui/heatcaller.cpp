#include "gui/heatcaller.h"

#include "engine/day/boardview.h"
#include "engine/day/heatcall.h"
#include "gui/errordisplay.h"
#include "gui/speechvoice.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace tarvelon {

namespace {

const QString AnnounceKey = QStringLiteral("board/announceHeats");
const QString AnnounceText = QStringLiteral("Объявлять за&езды");

} // namespace

HeatCaller::HeatCaller(QMenu& menu, Services services)
    : QObject(&menu),
      services_(std::move(services)),
      announce_(new QAction(AnnounceText, &menu)),
      repeat_(new QAction(QStringLiteral("Повторить в&ызов заезда"), &menu))
{
    announce_->setObjectName(QStringLiteral("announceHeats"));
    announce_->setCheckable(true);
    repeat_->setObjectName(QStringLiteral("repeatHeatCall"));
    repeat_->setShortcut(QKeySequence(Qt::Key_F9));
    // The board's window has the keys as much as the main window.
    repeat_->setShortcutContext(Qt::ApplicationShortcut);
    repeat_->setEnabled(false);
    menu.addSeparator();
    menu.addAction(announce_);
    menu.addAction(repeat_);

    connect(announce_, &QAction::triggered, this, [this](bool on) { guarded([this, on] { setOn(on); }); });
    connect(repeat_, &QAction::triggered, this, [this] { guarded([this] { say(); }); });
    if (services_.openSettings()->value(AnnounceKey, false).toBool())
        setOn(true);
}

HeatCaller::~HeatCaller()
{
    // An engine still starting is waited for: it must not outlive the program's objects.
    if (making_.joinable())
        making_.join();
}

bool HeatCaller::speaking() const
{
    return announce_->isChecked() && voice_ && voice_->canSpeak();
}

void HeatCaller::say()
{
    if (speaking() && !call_.isEmpty())
        voice_->say(call_);
}

void HeatCaller::setOn(bool on)
{
    if (on && !voice_) {
        announce_->setChecked(true);
        if (making_.joinable())
            return; // being made
        announce_->setText(QStringLiteral("Объявлять заезды (голос готовится…)"));
        making_ = std::thread([this, make = services_.makeVoice] {
            std::shared_ptr<HeatVoice> made = make ? make() : std::make_unique<SpeechVoice>();
            // Posted to this object: gone with it, should the window close first.
            QMetaObject::invokeMethod(this, [this, made] { guarded([this, made] { voiceMade(made); }); },
                                      Qt::QueuedConnection);
        });
        return;
    }
    if (on && !voice_->canSpeak()) {
        // Said in the menu itself, where the operator looks for it; the
        // remembered choice stays for a computer where the voice comes back.
        announce_->setText(QStringLiteral("Объявлять заезды (голоса нет)"));
        announce_->setChecked(false);
        announce_->setEnabled(false);
        repeat_->setEnabled(false);
        return;
    }
    announce_->setChecked(on);
    repeat_->setEnabled(on);
    services_.openSettings()->setValue(AnnounceKey, on);
}

void HeatCaller::voiceMade(std::shared_ptr<HeatVoice> voice)
{
    making_.join();
    voice_ = std::move(voice);
    announce_->setText(AnnounceText);
    // Turned off while the voice was being made: it stays off.
    if (announce_->isChecked())
        setOn(true);
}

void HeatCaller::boardShown(const Meeting& meeting, int cursor)
{
    const BoardView view = boardViewOf(meeting, cursor);
    call_ = QString::fromStdString(heatCallText(view));
    // Followed while off as well, so that turning it on calls no heat of the past.
    const int heat = view.now ? view.now->heat : 0;
    if (heat == calledHeat_)
        return;
    calledHeat_ = heat;
    say();
}

} // namespace tarvelon
