/*
 * Checks how a participant is shown as text from a number, an optional name, a form and a note.
 * Numbers start at 1 and index the list of names; a missing name, whether empty or past the end,
 * must leave no stray dot or space behind.
 */
#include "engine/day/participantname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelon {
namespace {

TEST(ParticipantName, EveryFormAndNote)
{
    // 2 is unnamed inside the list, 4 lies past its end.
    const std::vector<std::string> names = {"Аня Петрова", "", "Борис"};
    struct Case {
        int participant;
        NameForm form;
        NameNote note;
        std::string shown;
    };
    // Without a name both numbered forms shrink to the bare number, so participant 2 is shown as 2
    // and not as 2 with a dot.
    const Case cases[] = {
        {1, NameForm::NumberName, NameNote::None, "1 Аня Петрова"},
        {2, NameForm::NumberName, NameNote::None, "2"},
        {4, NameForm::NumberName, NameNote::None, "4"},
        {1, NameForm::NumberDotName, NameNote::None, "1. Аня Петрова"},
        {2, NameForm::NumberDotName, NameNote::None, "2"},
        {1, NameForm::NameOnly, NameNote::None, "Аня Петрова"},
        {2, NameForm::NameOnly, NameNote::None, ""},
        {3, NameForm::NumberName, NameNote::Left, "3 Борис (ушел)"},
        {2, NameForm::NumberName, NameNote::Left, "2 (ушел)"},
        {3, NameForm::NumberName, NameNote::DidNotDrive, "3 Борис (не выступал)"},
        {3, NameForm::NumberDotName, NameNote::Left, "3. Борис (ушел)"},
        {3, NameForm::NameOnly, NameNote::Retired, "Борис (выбыл)"},
        // No space before the note when there is nothing before it.
        {2, NameForm::NameOnly, NameNote::Retired, "(выбыл)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(participantDisplayName(names, c.participant, c.form, c.note), c.shown);
        // The second overload takes the name already looked up. Both must give the same text, so
        // callers can use either.
        EXPECT_EQ(participantDisplayName(c.participant, participantName(names, c.participant), c.form, c.note),
                  c.shown);
    }
}

TEST(ParticipantName, NumbersOutsideTheListHaveNoName)
{
    const std::vector<std::string> names = {"Аня"};
    EXPECT_EQ(participantName(names, 1), "Аня");
    // With one name in the list, 0 and -1 lie below the first number and 2 lies just past the end.
    for (const int outside : {0, -1, 2})
        EXPECT_EQ(participantName(names, outside), "") << outside;
}

} // namespace
} // namespace tarvelon
