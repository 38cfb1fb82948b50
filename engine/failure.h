#pragma once

#include <string>
#include <utility>

namespace tarvelon {

// What an engine routine could not do, handed back to its caller (never
// thrown). The message is the text the user reads, in Russian, UTF-8.
struct Failure {
    enum class Kind {
        Refused,          // parameters the engine cannot run
        FloatingPoint,    // a tries value whose progress cannot be counted
        NoGrid,           // nothing to improve: no run has made a grid
        BrokenEntry,      // the grid to improve broke the seating rules
        ScoreDrift,       // the running score disagreed with a recount
        FailedFinalCheck, // the improved grid broke the rules or its score was off
    };

    Kind kind;
    std::string message;

    friend bool operator==(const Failure&, const Failure&) = default;
};

inline Failure refusal(std::string message)
{
    return Failure{Failure::Kind::Refused, std::move(message)};
}

// Whatever went wrong in an improvement, the user learns the same: the grid is as it was.
inline Failure improveFailure(Failure::Kind kind)
{
    return Failure{kind, "Расстановку не удалось улучшить: она осталась прежней."};
}

} // namespace tarvelon
