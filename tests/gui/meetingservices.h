#pragma once

#include "gui/commandcontext.h"
#include "tests/gui/fakes.h"

namespace tarvelon::testing {

// The meeting file's dialog and questions, answered as a quiet user would:
// unsaved changes are discarded, no heat of a report was run, the meeting
// file dialog is cancelled. Tests that follow a meeting file set the answers.
struct MeetingServices {
    ScriptedSaveDialog meetingDialog;
    ScriptedSaveChanges saveChanges;
    ScriptedRacedHeats racedHeats;

    void fill(CommandServices& services)
    {
        services.meetingDialog = &meetingDialog;
        services.saveChangesQuestion = &saveChanges;
        services.racedHeatsQuestion = &racedHeats;
    }
};

} // namespace tarvelon::testing
