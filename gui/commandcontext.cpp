/*
 * Gathers the dialogs, questions and other services the commands use. The constructor goes through
 * the slots of the given set, puts the standard implementation into those left empty and keeps
 * what it made in `own_`, which therefore has to live as long as `services_` is used. Message
 * boxes are chosen at the time of the call instead.
 */
#include "gui/commandcontext.h"

#include "gui/durationquestion.h"
#include "gui/errordisplay.h"
#include "gui/givenormade.h"
#include "gui/lineupdialog.h"
#include "gui/manualkeys.h"
#include "gui/meetingdocument.h"
#include "gui/meetingquestions.h"
#include "gui/opendialog.h"
#include "gui/participantsdialog.h"
#include "gui/printdialog.h"
#include "gui/programsettings.h"
#include "gui/restchoicedialog.h"
#include "gui/resultswindow.h"
#include "gui/savedialog.h"
#include "gui/seasondialog.h"
#include "gui/swapdialog.h"

namespace tarvelon {

// The system's own dialogs and questions, for those not given.
struct CommandContext::Own {
    // One owner for each slot, even where several slots use the same class, so that replacing one
    // dialog leaves the others as they are.
    std::unique_ptr<SaveDialog> saveDialog, pdfDialog, meetingDialog, csvDialog, chartPdfDialog, sheetPdfDialog,
        seasonPdfDialog, seasonCsvDialog;
    std::unique_ptr<PrintDialog> printDialog, chartPrintDialog, sheetPrintDialog, seasonPrintDialog;
    std::unique_ptr<DurationQuestion> durationQuestion;
    std::unique_ptr<RestChoiceQuestion> restChoiceQuestion;
    std::unique_ptr<OpenDialog> openDialog;
    std::unique_ptr<LineupQuestion> lineupQuestion;
    std::unique_ptr<SwapQuestion> swapQuestion;
    std::unique_ptr<SaveChangesQuestion> saveChangesQuestion;
    std::unique_ptr<RacedHeatsQuestion> racedHeatsQuestion;
    std::unique_ptr<NamesEditor> namesEditor;
    std::unique_ptr<ResultQuestion> resultQuestion;
    std::unique_ptr<RulesEditor> rulesEditor;
    std::unique_ptr<SeasonFilesDialog> seasonFilesDialog;
    std::unique_ptr<ManualKeys> manual;
};

CommandContext::CommandContext(MeetingDocument& document, CommandServices given)
    : document_(document),
      services_(std::move(given)),
      own_(std::make_unique<Own>())
{
    // The set to fill is the member: `given` has been moved from by now.
    CommandServices& s = services_;
    Own& own = *own_;
    using Kind = QtSaveDialog::Kind;
    // The plain save dialog names no Kind; the PDF, meeting and CSV ones do.
    s.saveDialog = givenOrMade<QtSaveDialog>(s.saveDialog, own.saveDialog);
    s.pdfDialog = givenOrMade<QtSaveDialog>(s.pdfDialog, own.pdfDialog, Kind::Pdf);
    s.printDialog = givenOrMade<QtPrintDialog>(s.printDialog, own.printDialog);
    s.durationQuestion = givenOrMade<QtDurationQuestion>(s.durationQuestion, own.durationQuestion);
    s.restChoiceQuestion = givenOrMade<QtRestChoiceQuestion>(s.restChoiceQuestion, own.restChoiceQuestion);
    s.openDialog = givenOrMade<QtOpenDialog>(s.openDialog, own.openDialog);
    s.lineupQuestion = givenOrMade<QtLineupQuestion>(s.lineupQuestion, own.lineupQuestion);
    s.swapQuestion = givenOrMade<QtSwapQuestion>(s.swapQuestion, own.swapQuestion);
    s.meetingDialog = givenOrMade<QtSaveDialog>(s.meetingDialog, own.meetingDialog, Kind::Meeting);
    s.saveChangesQuestion = givenOrMade<QtSaveChangesQuestion>(s.saveChangesQuestion, own.saveChangesQuestion);
    s.racedHeatsQuestion = givenOrMade<QtRacedHeatsQuestion>(s.racedHeatsQuestion, own.racedHeatsQuestion);
    // Filled before the loop at the end of the constructor, which hands this pointer on to other
    // windows.
    s.manual = givenOrMade<ManualKeys>(s.manual, own.manual);
    if (!s.settings)
        s.settings = programSettings;

    // The groups have print and file slots of their own. A `pdfDialog` given above does not serve
    // the chart: `raceDay.chartPdfDialog` has to be given separately.
    s.raceDay.namesEditor = givenOrMade<QtNamesEditor>(s.raceDay.namesEditor, own.namesEditor);
    s.raceDay.csvDialog = givenOrMade<QtSaveDialog>(s.raceDay.csvDialog, own.csvDialog, Kind::Csv);
    s.raceDay.chartPrintDialog = givenOrMade<QtPrintDialog>(s.raceDay.chartPrintDialog, own.chartPrintDialog);
    s.raceDay.chartPdfDialog = givenOrMade<QtSaveDialog>(s.raceDay.chartPdfDialog, own.chartPdfDialog, Kind::Pdf);

    s.results.question = givenOrMade<QtResultQuestion>(s.results.question, own.resultQuestion);
    s.results.rulesEditor = givenOrMade<QtRulesEditor>(s.results.rulesEditor, own.rulesEditor);
    s.results.sheetPrintDialog = givenOrMade<QtPrintDialog>(s.results.sheetPrintDialog, own.sheetPrintDialog);
    s.results.sheetPdfDialog = givenOrMade<QtSaveDialog>(s.results.sheetPdfDialog, own.sheetPdfDialog, Kind::Pdf);

    // Own is flat while the services are grouped, so the slot `season.printDialog` pairs with the
    // owner `seasonPrintDialog`, not with `printDialog`, which already belongs to another slot.
    s.season.filesDialog = givenOrMade<QtSeasonFilesDialog>(s.season.filesDialog, own.seasonFilesDialog);
    s.season.printDialog = givenOrMade<QtPrintDialog>(s.season.printDialog, own.seasonPrintDialog);
    s.season.pdfDialog = givenOrMade<QtSaveDialog>(s.season.pdfDialog, own.seasonPdfDialog, Kind::Pdf);
    s.season.csvDialog = givenOrMade<QtSaveDialog>(s.season.csvDialog, own.seasonCsvDialog, Kind::Csv);

    // The results and board windows answer F1 with the program's manual unless they have their own.
    for (ManualKeys** other : {&s.results.manual, &s.board.manual}) {
        // The loop runs over the addresses of the slots, so the assignment changes `services_`
        // itself and not a copy. A manual supplied by the caller is passed on in the same way as
        // one made here.
        if (!*other)
            *other = s.manual;
    }
}

// Defined here, where Own is a complete type, because `own_` must be able to delete it.
CommandContext::~CommandContext() = default;

MessageBoxes& CommandContext::boxes() const
{
    // The constructor leaves this slot as given, so the fallback is whatever messageBoxes()
    // returns at each call.
    return services_.messageBoxes ? *services_.messageBoxes : messageBoxes();
}

bool CommandContext::isBusy() const
{
    // No copy of the state is kept here, so the answer cannot lag behind the document.
    return document_.isBusy();
}

} // namespace tarvelon
