#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelon {

// Where a surface puts the participant's number.
enum class NameForm {
    NameOnly,      // the number has a column of its own: "Иванов Петр", "" unnamed
    NumberName,    // boards, printed sheets: "7 Иванов Петр", "7" unnamed
    NumberDotName, // lists to tick: "7. Иванов Петр", "7" unnamed
};

// What a surface says after the name, in brackets.
enum class NameNote {
    None,
    Left,        // "(ушел)": the boards and the lineup dialog
    Retired,     // "(выбыл)": the results window's standings
    DidNotDrive, // "(не выступал)": the board's standings, where the place has no room for it
};

// The name as typed for participant `participant` (from 1) of `names`;
// empty when unnamed or out of range.
std::string participantName(const std::vector<std::string>& names, int participant);

// How every surface shows a participant: the number and name in `form`,
// then the note, e.g. "7 Иванов Петр (ушел)", "7 (не выступал)", "(выбыл)"
// for an unnamed one whose number stands apart. UTF-8 in, UTF-8 out.
std::string participantDisplayName(int participant, std::string_view name, NameForm form,
                                   NameNote note = NameNote::None);

// The same, with the name looked up in `names`.
std::string participantDisplayName(const std::vector<std::string>& names, int participant, NameForm form,
                                   NameNote note = NameNote::None);

} // namespace tarvelon
