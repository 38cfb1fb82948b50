#pragma once

#include "engine/day/meeting.h"
#include "engine/day/results.h"

#include <string>
#include <string_view>
#include <variant>

namespace tarvelon {

// Twelve drivers on four cars over twelve heats: heat h seats h, h + 3,
// h + 6 and h + 9 (round the twelve), so everyone drives each car once.
// Driver 1, in heat 1, is named like a script.
inline Meeting boardMeeting()
{
    Meeting m;
    m.peoples = 12;
    m.cars = 4;
    for (int h = 0; h < 12; ++h) {
        std::vector<std::int32_t> seats;
        for (int c = 0; c < 4; ++c)
            seats.push_back((h + 3 * c) % 12 + 1);
        m.heats.push_back(seats);
    }
    m.title = "Кубок клуба";
    m.names = {"<script>alert(1)</script>", "Борис", "Вера", "Глеб", "Дина", "Егор",
               "Жанна", "Зоя", "Игорь", "Катя", "Лев", ""};
    return m;
}

// Stores a result typed as in the results window ("3 1 4 2": cars in
// finishing order); the refusal's message, or empty.
inline std::string storeTyped(Meeting& m, int heat, std::string_view typed)
{
    if (heat < 1 || heat > m.heatCount())
        return "no such heat";
    const auto parsed = parseResult(typed, heatSeatsOf(m, heat));
    if (const auto* failure = std::get_if<Failure>(&parsed))
        return failure->message.empty() ? "refused" : failure->message;
    // Kept in the history as the window keeps it, so that a correction shows as one.
    if (const auto failure = recordResult(m, heat, std::get<ParsedResult>(parsed).result, "2026-12-18 10:00:00"))
        return failure->message.empty() ? "refused" : failure->message;
    return {};
}

} // namespace tarvelon
