/*
 * Joins the meetings of several classes into one running order, checks the joint meeting and reads
 * class lists from lines of text. A RunningSlot names a class by its index from 0 and one of its
 * heats from 1, and runningOrderOf keeps the heats of a class in their own sequence. The functions
 * that count, mark or name heats index straight from the slots, so each slot must point at an
 * existing class and heat. Class names count as equal when foldedName gives the same text for
 * both.
 */
#include "engine/day/meetingclasses.h"

#include "engine/day/season.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tarvelon {

namespace {

Failure refused(std::string message)
{
    return Failure{Failure::Kind::Refused, std::move(message)};
}

// Takes the larger of the stored count and the last heat with a result: a count of 2 with a result
// in heat 4 gives 4.
std::int32_t racedHeatsOf(const Meeting& meeting)
{
    std::int32_t raced = meeting.racedHeats;
    for (std::size_t h = 0; h < meeting.results.size(); ++h)
        if (meeting.results[h])
            raced = std::max(raced, static_cast<std::int32_t>(h + 1));
    return raced;
}

std::string trimmed(const std::string& text)
{
    // Carriage returns are cut as well, so lines with Windows endings lose the trailing \r. Blank
    // text gives an empty string, which the callers use to spot blank lines.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The class name of a header line "[Юниоры]", or none for a line of a name.
std::optional<std::string> headerOf(const std::string& line)
{
    const std::string text = trimmed(line);
    // The size test comes first because front() and back() need a non-empty string. "[ ]" still
    // counts as a header, with an empty name that classNamesOf refuses.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    return trimmed(text.substr(1, text.size() - 2));
}

} // namespace

std::vector<RunningSlot> runningOrderOf(const std::vector<std::int32_t>& heatCounts, ClassSequence sequence)
{
    std::vector<RunningSlot> running;
    if (sequence == ClassSequence::OneAfterAnother) {
        for (std::size_t c = 0; c < heatCounts.size(); ++c)
            for (std::int32_t h = 1; h <= heatCounts[c]; ++h)
                running.push_back({static_cast<std::int32_t>(c), h});
        return running;
    }
    // (2j + 1) / (2k) compared as fractions: exact, so that equal shares tie
    // and the earlier class goes first.
    struct Key {
        std::int64_t numerator;
        std::int64_t denominator;
        RunningSlot slot;
    };
    // A class with k heats splits the day into k equal parts, and each heat is keyed by the middle
    // of its part. Two heats get 1/4 and 3/4, four heats get 1/8, 3/8, 5/8 and 7/8, so the classes
    // run second, first, second, second, first, second.
    std::vector<Key> keys;
    for (std::size_t c = 0; c < heatCounts.size(); ++c)
        for (std::int32_t j = 0; j < heatCounts[c]; ++j)
            keys.push_back({2 * std::int64_t{j} + 1, 2 * std::int64_t{heatCounts[c]},
                            {static_cast<std::int32_t>(c), j + 1}});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // Cross-multiplying needs positive denominators, which holds because a class without heats
        // adds no key. The middle heat of three (3/6) ties with another class's only heat (1/2),
        // as 3 * 2 = 1 * 6.
        const std::int64_t left = a.numerator * b.denominator;
        const std::int64_t right = b.numerator * a.denominator;
        if (left != right)
            return left < right;
        return a.slot.classIndex < b.slot.classIndex;
    });
    running.reserve(keys.size());
    for (const Key& key : keys)
        running.push_back(key.slot);
    return running;
}

std::optional<Failure> checkClassedMeeting(const ClassedMeeting& meeting)
{
    if (meeting.classes.size() < 2)
        return refused("во встрече с классами должно быть не меньше двух классов");
    std::set<std::string> names;
    for (const MeetingClass& entry : meeting.classes) {
        if (trimmed(entry.name).empty())
            return refused("у класса нет названия");
        // The folded form goes into the set, so two names that differ only in what foldedName
        // evens out are refused as the same class.
        if (!names.insert(foldedName(entry.name)).second)
            return refused("класс «" + entry.name + "» назван дважды");
        if (entry.meeting.cars != meeting.classes.front().meeting.cars)
            return refused("классы встречи едут на разном числе машин: " +
                           std::to_string(meeting.classes.front().meeting.cars) + " и " +
                           std::to_string(entry.meeting.cars));
        // Each class must be a valid meeting by itself; the message of its refusal is kept, with
        // the class name put in front.
        if (auto failure = checkMeeting(entry.meeting))
            return refused("класс «" + entry.name + "»: " + failure->message);
    }
    // Holds the heat each class must run next. One comparison with it catches repeats, gaps and
    // wrong order: after heats 1 and 2, another 2 or a 4 is refused because 3 is expected.
    std::vector<std::int32_t> nextHeat(meeting.classes.size(), 1);
    for (const RunningSlot& slot : meeting.running) {
        if (slot.classIndex < 0 || static_cast<std::size_t>(slot.classIndex) >= meeting.classes.size())
            return refused("в порядке заездов есть класс " + std::to_string(slot.classIndex + 1) +
                           ", а классов " + std::to_string(meeting.classes.size()));
        const MeetingClass& entry = meeting.classes[slot.classIndex];
        std::int32_t& expected = nextHeat[slot.classIndex];
        if (slot.heat != expected)
            return refused("в порядке заездов класс «" + entry.name + "» едет заезд " + std::to_string(slot.heat) +
                           " вместо заезда " + std::to_string(expected));
        ++expected;
    }
    // Each entry is now one past the last heat placed, so a class with all its heats placed stands
    // at heats + 1. With five heats, 5 means that only the last is missing, and 3 means that heats
    // 3–5 are.
    for (std::size_t c = 0; c < meeting.classes.size(); ++c) {
        const std::int32_t heats = meeting.classes[c].meeting.heatCount();
        if (nextHeat[c] == heats)
            return refused("в порядке заездов нет заезда " + std::to_string(heats) + " класса «" +
                           meeting.classes[c].name + "»");
        if (nextHeat[c] < heats)
            return refused("в порядке заездов нет заездов " + std::to_string(nextHeat[c]) + "–" +
                           std::to_string(heats) + " класса «" + meeting.classes[c].name + "»");
    }
    return std::nullopt;
}

std::int64_t classBackToBack(const Meeting& classMeeting, std::int32_t classIndex,
                             const std::vector<RunningSlot>& running)
{
    std::int64_t count = 0;
    for (std::size_t i = 1; i < running.size(); ++i) {
        const RunningSlot& before = running[i - 1];
        const RunningSlot& after = running[i];
        // Only direct neighbours in the running order count, so a heat of another class in between
        // breaks the pair.
        if (before.classIndex != classIndex || after.classIndex != classIndex)
            continue;
        const auto& first = classMeeting.heats[before.heat - 1];
        const auto& second = classMeeting.heats[after.heat - 1];
        // Each driver found in both heats adds one, so three shared drivers add three. Zeros are
        // skipped, as two empty seats would otherwise match.
        for (std::int32_t seat : first)
            if (seat != 0 && std::find(second.begin(), second.end(), seat) != second.end())
                ++count;
    }
    return count;
}

// Classes are counted apart because participant numbers belong to one class meeting: number 5 in
// two classes is not taken for the same driver.
std::int64_t runningBackToBack(const ClassedMeeting& meeting)
{
    std::int64_t count = 0;
    for (std::size_t c = 0; c < meeting.classes.size(); ++c)
        count += classBackToBack(meeting.classes[c].meeting, static_cast<std::int32_t>(c), meeting.running);
    return count;
}

std::vector<bool> racedInRunning(const ClassedMeeting& meeting)
{
    std::vector<std::int32_t> raced;
    raced.reserve(meeting.classes.size());
    for (const MeetingClass& entry : meeting.classes)
        raced.push_back(racedHeatsOf(entry.meeting));
    std::vector<bool> result;
    result.reserve(meeting.running.size());
    // The count is compared within the slot's own class, so raced and unraced slots may alternate
    // in the running order.
    for (const RunningSlot& slot : meeting.running)
        result.push_back(slot.heat <= raced[slot.classIndex]);
    return result;
}

std::string runningHeatName(const ClassedMeeting& meeting, const RunningSlot& slot)
{
    return meeting.classes[slot.classIndex].name + " — заезд " + std::to_string(slot.heat);
}

ClassNamesReading classNamesOf(const std::vector<std::string>& lines)
{
    ClassNamesReading reading;
    // A single header anywhere makes the whole text a list of classes; without one, all lines form
    // one class with an empty name.
    const bool withHeaders = std::any_of(lines.begin(), lines.end(),
                                         [](const std::string& line) { return headerOf(line).has_value(); });
    if (!withHeaders) {
        reading.classes.push_back({{}, lines});
        // Trailing empty lines are the file's end, not participants.
        auto& names = reading.classes.back().names;
        // Only the end is trimmed. A blank line between names keeps its place, so the names after
        // it do not move to another participant's number.
        while (!names.empty() && trimmed(names.back()).empty())
            names.pop_back();
        return reading;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (auto header = headerOf(line)) {
            if (header->empty()) {
                // The classes read before the bad line stay in `reading`, so the caller has to
                // look at `failure` before using them.
                reading.failure = refused("строка " + std::to_string(i + 1) + ": у класса нет названия");
                return reading;
            }
            if (!seen.insert(foldedName(*header)).second) {
                reading.failure = refused("строка " + std::to_string(i + 1) + ": класс «" + *header +
                                          "» уже был выше");
                return reading;
            }
            reading.classes.push_back({*header, {}});
            continue;
        }
        if (reading.classes.empty()) {
            // Blank lines above the first header are dropped, but a name there belongs to no class
            // and is refused.
            if (trimmed(line).empty())
                continue;
            reading.failure = refused("строка " + std::to_string(i + 1) +
                                      ": имя до первого класса; классы начинаются строкой вида «[Юниоры]»");
            return reading;
        }
        reading.classes.back().names.push_back(line);
    }
    // Blank lines that separate one class from the next header were stored as names above, so each
    // class has its own tail trimmed.
    for (ClassNames& entry : reading.classes)
        while (!entry.names.empty() && trimmed(entry.names.back()).empty())
            entry.names.pop_back();
    return reading;
}

std::optional<std::size_t> classIndexOf(const ClassedMeeting& meeting, const std::string& name)
{
    // All classes are tried for an exact match before folding is used, so an exact name wins over
    // an earlier class that matches only when folded.
    for (std::size_t c = 0; c < meeting.classes.size(); ++c)
        if (meeting.classes[c].name == name)
            return c;
    const std::string folded = foldedName(name);
    for (std::size_t c = 0; c < meeting.classes.size(); ++c)
        if (foldedName(meeting.classes[c].name) == folded)
            return c;
    return std::nullopt;
}

} // namespace tarvelon
