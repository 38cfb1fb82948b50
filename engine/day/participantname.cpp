/*
 * Builds the text by which a participant is shown: the number and name in the order the form asks
 * for, then a bracketed note. The overload that takes a list of names looks the name up and hands
 * over to the one that composes the text, so both give the same wording.
 */
#include "engine/day/participantname.h"

#include "engine/day/standings.h"

namespace tarvelon {

namespace {

std::string_view noteText(NameNote note)
{
    switch (note) {
    case NameNote::None:
        return {};
    case NameNote::Left:
        return "ушел";
    case NameNote::Retired:
        return "выбыл";
    case NameNote::DidNotDrive:
        return DidNotDriveText;
    }
    return {};
}

} // namespace

std::string participantName(const std::vector<std::string>& names, int participant)
{
    const auto at = static_cast<std::size_t>(participant) - 1;
    return participant >= 1 && at < names.size() ? names[at] : std::string();
}

std::string participantDisplayName(int participant, std::string_view name, NameForm form, NameNote note)
{
    std::string shown;
    if (form != NameForm::NameOnly) {
        shown = std::to_string(participant);
        if (!name.empty())
            shown += form == NameForm::NumberDotName ? ". " : " ";
    }
    shown += name;
    if (const std::string_view text = noteText(note); !text.empty()) {
        // The blank goes in only after something already shown, so an unnamed participant in
        // NameOnly form yields the bare "(выбыл)".
        if (!shown.empty())
            shown += ' ';
        shown += '(';
        shown += text;
        shown += ')';
    }
    return shown;
}

std::string participantDisplayName(const std::vector<std::string>& names, int participant, NameForm form,
                                   NameNote note)
{
    return participantDisplayName(participant, participantName(names, participant), form, note);
}

} // namespace tarvelon
