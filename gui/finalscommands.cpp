/*
 * Runs the menu command that builds, rebuilds or deletes a meeting's finals. It packs the present
 * setup, or a suggested one, into an offer for the editor, then turns the choice into finals and
 * passes them to the document through setFinals, the one call here that changes it. Refusals leave
 * as thrown UI errors, and cancelling any dialog leaves the document as it was.
 */
#include "gui/finalscommands.h"

#include "base/uierror.h"
#include "engine/day/meeting.h"
#include "engine/day/participantname.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/finalsdialog.h"
#include "gui/meetingdocument.h"

#include <QAction>
#include <QMenu>
#include <QRandomGenerator>

#include <variant>

namespace tarvelon {

FinalsCommands::FinalsCommands(CommandContext& context, QMenu& menu)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      action_(menu.addAction(QStringLiteral("&Финалы...")))
{
    action_->setObjectName(QStringLiteral("finals"));
    connect(action_, &QAction::triggered, this, [this] { guarded([this] { open(); }); });
    connect(&document_, &MeetingDocument::changed, this, [this] { action_->setEnabled(available()); });
    action_->setEnabled(available());
}

bool FinalsCommands::available() const
{
    return document_.hasMeeting() && !context_.isBusy();
}

void FinalsCommands::open()
{
    // The action is refreshed on the document's changed signal, but being busy counts as well, so
    // the condition is checked again at the click.
    if (!available())
        return;
    const Meeting& meeting = document_.meeting();
    FinalsOffer offer;
    offer.built = !meeting.finals.empty();
    offer.cars = meeting.cars;
    offer.setup = meeting.finals.setup;
    if (!offer.built) {
        // The series is the fair one: suggested first. The draw's number is
        // made here and shown, so that anyone can draw again and check.
        offer.setup = FinalsSetup{};
        offer.setup.series = true;
        // Gives 0 to 1073741823, which fits the int range of the dialog's spin box.
        offer.setup.drawSeed = QRandomGenerator::global()->bounded(1u << 30);
    }
    offer.heatsOf = [&meeting](const FinalsSetup& setup) -> std::optional<std::int32_t> {
        // Counting works on a copy with its finals emptied, so finals already built do not enter
        // the count.
        Meeting fresh = meeting;
        fresh.finals = {};
        const auto seeded = seedFinals(fresh, setup);
        if (const auto* finals = std::get_if<Finals>(&seeded))
            return static_cast<std::int32_t>(finals->heats.size());
        return std::nullopt;
    };
    FinalsEditor& editor = *context_.services().finalsEditor;
    const std::optional<FinalsChoice> choice = editor.edit(context_.window(), offer);
    if (!choice)
        return;
    if (choice->remove) {
        Meeting without = meeting;
        if (auto refused = deleteFinals(without))
            throw uiErrorOf(*refused);
        if (auto refused = document_.setFinals(without.finals))
            throw uiErrorOf(*refused);
        return;
    }
    FinalsSetup setup = choice->setup;
    // A setup taken from built finals can carry the answers given for them; the loop appends, so
    // it must start with none.
    setup.chosenAtCut.clear();
    // Each shared place across a cut that the standings leave open is the
    // organiser's to decide, one cut at a time, from the top.
    for (;;) {
        // Each pass seeds afresh with the answers so far: with two open cuts, the first two passes
        // ask and the third builds.
        auto seeded = seedFinals(meeting, setup);
        if (const auto* refused = std::get_if<Failure>(&seeded))
            throw uiErrorOf(*refused);
        if (const auto* finals = std::get_if<Finals>(&seeded)) {
            if (auto refused = document_.setFinals(*finals))
                throw uiErrorOf(*refused);
            return;
        }
        const CutRunOff& runOff = std::get<CutRunOff>(seeded);
        QStringList names;
        for (std::int32_t who : runOff.tied)
            names << QString::fromStdString(participantDisplayName(meeting.names, who, NameForm::NumberName));
        const std::optional<std::vector<std::int32_t>> in = editor.chooseAtCut(context_.window(), runOff, names);
        if (!in)
            return;
        // The Qt dialog holds OK back until the count fits, but another editor can stand behind
        // the interface.
        if (static_cast<std::int32_t>(in->size()) != runOff.seats)
            throw UiError(QString::fromStdString(runOff.message));
        setup.chosenAtCut.insert(setup.chosenAtCut.end(), in->begin(), in->end());
    }
}

} // namespace tarvelon
