/*
 * Checks how several classes, each with its own meeting, share one track. runningOrderOf turns the
 * heat counts of the classes into a list of slots, each naming a class and that class's heat;
 * checkClassedMeeting then holds this list against the meetings themselves. The two must agree:
 * each class's heats appear once, in rising order, with none left out. The last tests cover
 * reading class names from lines of text and finding a class by name.
 */
#include "engine/day/meetingclasses.h"

#include "engine/planning/planner.h"
#include "tests/engine/seeded_meeting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvelon {
namespace {

// The running order as one letter per heat: "AAB…".
std::string lettersOf(const std::vector<RunningSlot>& running)
{
    // Class 0 becomes A, class 1 becomes B and so on, which makes an expected order readable as a
    // string.
    std::string letters;
    for (const RunningSlot& slot : running)
        letters += static_cast<char>('A' + slot.classIndex);
    return letters;
}

TEST(ClassRunningOrder, SharesTheTrackInProportionAndKeepsEachClassInItsOrder)
{
    struct Case {
        std::vector<std::int32_t> counts;
        ClassSequence sequence;
        std::string letters;
    };
    // With counts 12 and 6 each group of three slots holds two heats of A and one of B, so ABA
    // repeats six times. Counts 4, 2 and 2 give ABCA twice. A class with no heats takes no slot
    // and does not disturb the others.
    const std::vector<Case> cases = {
        {{6, 6}, ClassSequence::Interleaved, "ABABABABABAB"},
        {{12, 6}, ClassSequence::Interleaved, "ABAABAABAABAABAABA"},
        {{4, 2, 2}, ClassSequence::Interleaved, "ABCAABCA"},
        {{3, 1}, ClassSequence::Interleaved, "AABA"},
        {{3, 2}, ClassSequence::OneAfterAnother, "AAABB"},
        {{0, 3}, ClassSequence::Interleaved, "BBB"},
    };
    for (const Case& c : cases) {
        const auto running = runningOrderOf(c.counts, c.sequence);
        EXPECT_EQ(lettersOf(running), c.letters);
        // The map starts each class at 0, so its first slot must carry heat 1, the next heat 2.
        // For ABA the slots are A1, B1, A2.
        std::map<std::int32_t, std::int32_t> last;
        for (const RunningSlot& slot : running)
            EXPECT_EQ(slot.heat, ++last[slot.classIndex]) << c.letters;
    }
}

// Two classes planned by the same search, the juniors' grid ordered with rest.
ClassedMeeting twoClasses(ClassSequence sequence)
{
    MeetingPlanner planner;
    ClassedMeeting day;
    // 12 heats of 4 cars are 48 seats, 4 drives for each of 12 adults. The juniors' 6 heats are 24
    // seats, 3 drives for each of 8.
    day.classes.push_back({"Взрослые", testing::meetingAfterSeededRun(planner, 12, 4, 12, 7, 2000)});
    day.classes.push_back({"Юниоры", testing::meetingAfterSeededRun(planner, 8, 4, 6, 7, 2000)});
    // These counts must equal the heats of the two meetings above, or the check reports missing or
    // surplus heats.
    day.running = runningOrderOf({12, 6}, sequence);
    return day;
}

TEST(ClassedMeeting, InterleavingGivesEachClassRestThatOneAfterAnotherDoesNot)
{
    const ClassedMeeting interleaved = twoClasses(ClassSequence::Interleaved);
    ASSERT_EQ(checkClassedMeeting(interleaved), std::nullopt);
    // The same seeds are used for both sequences, so the difference in back-to-back drives comes
    // from the running order.
    const ClassedMeeting sequential = twoClasses(ClassSequence::OneAfterAnother);
    ASSERT_EQ(checkClassedMeeting(sequential), std::nullopt);
    // Juniors never race two heats next to each other when interleaved: 8 drivers, 4 seats, a heat of
    // the adults between each of theirs.
    EXPECT_LT(runningBackToBack(interleaved), runningBackToBack(sequential));
    // Counts neighbouring slots that both belong to the juniors. In the repeated ABA they hold
    // slots 2, 5, 8 and so on, so two adult heats lie between them.
    std::int64_t juniorsAdjacent = 0;
    for (std::size_t i = 1; i < interleaved.running.size(); ++i)
        juniorsAdjacent += interleaved.running[i].classIndex == 1 && interleaved.running[i - 1].classIndex == 1;
    EXPECT_EQ(juniorsAdjacent, 0);
    EXPECT_EQ(runningHeatName(interleaved, interleaved.running[1]), "Юниоры — заезд 1");
}

TEST(ClassedMeeting, RacedHeatsFollowEachClassInTheRunningOrder)
{
    ClassedMeeting day = twoClasses(ClassSequence::Interleaved);
    // Sets the raced counts directly, without results: two heats of the adults and one of the
    // juniors.
    day.classes[0].meeting.racedHeats = 2;
    day.classes[1].meeting.racedHeats = 1;
    const std::vector<bool> raced = racedInRunning(day);
    // A B A A …: the first three running heats are raced, the fourth (adults' third) is not.
    ASSERT_GE(raced.size(), 4u);
    EXPECT_EQ(std::vector<bool>(raced.begin(), raced.begin() + 4), (std::vector<bool>{true, true, true, false}));
}

TEST(ClassedMeeting, RefusesWhatCannotBeHeld)
{
    struct Case {
        const char* what;
        void (*spoil)(ClassedMeeting&);
        const char* message;
    };
    // Each spoiler should break one rule only, so the one-class case also rebuilds the running
    // order. Names are compared without outer spaces and case, but the message quotes the name as
    // written. The order starts A1 B1 A2 and ends with A12: repeating the front slot after A12
    // gives A1 where 13 is due, dropping the last slot loses A12, and swapping slots 0 and 2 puts
    // A2 first.
    const std::vector<Case> cases = {
        {"one class", [](ClassedMeeting& d) { d.classes.pop_back(); d.running = runningOrderOf({12}, ClassSequence::Interleaved); },
         "во встрече с классами должно быть не меньше двух классов"},
        {"same name", [](ClassedMeeting& d) { d.classes[1].name = " взрослые"; }, "класс « взрослые» назван дважды"},
        {"no name", [](ClassedMeeting& d) { d.classes[1].name = "  "; }, "у класса нет названия"},
        {"heat twice", [](ClassedMeeting& d) { d.running.push_back(d.running.front()); },
         "в порядке заездов класс «Взрослые» едет заезд 1 вместо заезда 13"},
        {"heat missing", [](ClassedMeeting& d) { d.running.pop_back(); }, "в порядке заездов нет заезда 12 класса «Взрослые»"},
        {"out of order", [](ClassedMeeting& d) { std::swap(d.running[0], d.running[2]); },
         "в порядке заездов класс «Взрослые» едет заезд 2 вместо заезда 1"},
        {"other cars", [](ClassedMeeting& d) { d.classes[1].meeting.cars = 5; }, "классы встречи едут на разном числе машин: 4 и 5"},
    };
    for (const Case& c : cases) {
        // Planned anew for each case, since the spoilers change the day in place.
        ClassedMeeting day = twoClasses(ClassSequence::Interleaved);
        c.spoil(day);
        const auto failure = checkClassedMeeting(day);
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_EQ(failure->message, c.message) << c.what;
    }
}

TEST(ClassNamesFile, HeadersStartClassesAndAFileWithoutThemIsOneClass)
{
    const auto plain = classNamesOf({"Иванов Петр", "Петрова Анна", ""});
    ASSERT_FALSE(plain.failure);
    // Without headers all names go into one class with an empty name, and the trailing empty line
    // adds no participant.
    EXPECT_EQ(plain.classes, (std::vector<ClassNames>{{"", {"Иванов Петр", "Петрова Анна"}}}));

    // Covers an empty line before the first header, spaces around and inside the brackets, and an
    // empty line at the end; none of them may become a participant.
    const auto two = classNamesOf({"", "[Юниоры]", "Коля", "", "Маша", " [ Взрослые ] ", "Иванов Петр", ""});
    ASSERT_FALSE(two.failure);
    // An empty line inside a class keeps its number: participant 2 of the juniors has no name.
    EXPECT_EQ(two.classes, (std::vector<ClassNames>{{"Юниоры", {"Коля", "", "Маша"}}, {"Взрослые", {"Иванов Петр"}}}));

    struct Refusal {
        std::vector<std::string> lines;
        const char* message;
    };
    // Line numbers count from 1. The last case differs from the earlier header only in case and is
    // still a repeat.
    const std::vector<Refusal> refusals = {
        {{"Коля", "[Юниоры]"}, "строка 1: имя до первого класса; классы начинаются строкой вида «[Юниоры]»"},
        {{"[Юниоры]", "Коля", "[]"}, "строка 3: у класса нет названия"},
        {{"[Юниоры]", "[ЮНИОРЫ]"}, "строка 2: класс «ЮНИОРЫ» уже был выше"},
    };
    for (const Refusal& r : refusals) {
        const auto reading = classNamesOf(r.lines);
        ASSERT_TRUE(reading.failure.has_value()) << r.message;
        EXPECT_EQ(reading.failure->message, r.message);
    }
}

TEST(ClassedMeeting, FindsAClassByItsNameIgnoringCase)
{
    const ClassedMeeting day = twoClasses(ClassSequence::Interleaved);
    // The index is the position in the day's classes, so the second class is 1; an unknown name
    // gives no index.
    EXPECT_EQ(classIndexOf(day, "Юниоры"), 1u);
    EXPECT_EQ(classIndexOf(day, "юниоры"), 1u);
    EXPECT_EQ(classIndexOf(day, "Ветераны"), std::nullopt);
}

} // namespace
} // namespace tarvelon
