#pragma once

#include "engine/planning/restchoices.h"

#include <QString>

#include <cstdint>

namespace tarvelon {

// "1 раз", "3 раза", "5 раз", "21 раз", "22 раза", "12 раз".
QString timesText(std::int64_t count);

// How often somebody drives two heats in a row in the order handed back, as
// the status bar and the command line's summary say it after an improvement,
// lower case: "подряд ездят: 23 раза", "подряд не ездит никто"; with rest
// asked for and not kept, why: no grid of these counts does without, or no
// such order was found.
QString backToBackText(std::int64_t backToBack, bool restAsked, bool restImpossible);

// Pairs of participants who drive exactly the same heats, lower case:
// "у 1 пары участников одни и те же заезды", "у 3 пар ..."; empty for none.
QString twinsText(std::int64_t twinPairs);

// How evenly pairs meet, lower case: "пары встречаются от 1 до 2 раз",
// "пары встречаются от 0 до 1 раза" (after "до" the larger count decides the case).
QString meetingsRangeText(std::int32_t fewest, std::int32_t most);

// One choice between rest and the rest of the score, as the command line
// lists it and the window reads it out, lower case: "подряд не ездит никто,
// оценка 116, не встречаются пар: 16, пары встречаются от 0 до 4 раз; у 12
// пар участников одни и те же заезды".
QString restChoiceText(const RestChoice& choice);

} // namespace tarvelon
