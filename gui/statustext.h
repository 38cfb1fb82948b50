#pragma once

#include "engine/planning/improve.h"
#include "engine/planning/replan.h"
#include "engine/planning/restchoices.h"
#include "engine/planning/score.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvelon {

// The texts of the main window's status bar, which tell what the last run or
// improvement came to and whether a lower score is to be had.

// The way to a lower score, shown after a run that stayed above the bound.
inline constexpr const char* ImproveHint = "Меню → Улучшить расстановку (Ctrl+U)";
// The same when the run's heats can be run with rest between them, which an
// improvement without it would most likely take away.
inline constexpr const char* RestfulImproveHint =
    "Снизить оценку, сохранив отдых между заездами: Меню → Улучшить расстановку (Ctrl+U), «Отдых между заездами».";

struct RunSummary {
    MeetingTotals totals;     // of the grid the report shows
    std::int64_t lowerBound = 0;
    double grids = 0.0;       // made by the run; 0 when it only showed the best table again
    double seconds = 0.0;     // the run's time on the clock
    bool stopped = false;     // ended by Esc before all its grids were made
    // The heats can be run so that nobody drives two in a row: the hint then
    // points to improving with rest, which keeps that.
    bool restful = false;
};

// "Оценка S: повторов X, пропусков Y. Лучшая возможная — L. Таблиц: T за t с."
// or, for a stopped run, "Остановлено: лучшая из T таблиц. Оценка ...", each
// followed by the improvement hint while S is above L.
QString runStatusText(const RunSummary& run);

// A run stopped before its first grid: the report box keeps what it had.
QString stoppedEmptyStatusText();

// "Улучшено с A до B." and whether B is the best possible score.
QString improvedStatusText(std::int64_t from, std::int64_t to, std::int64_t lowerBound);
// The same, followed by how often somebody drives two heats in a row in the
// order handed back: "Подряд ездят: 23 раза." (with rest asked for and not
// kept, why). A score raised for rest is told as such. With rest, how evenly
// pairs meet and any twins come last: "Пары встречаются от 1 до 2 раз."
// "У 2 пар участников одни и те же заезды."
QString improvedStatusText(const ImproveResult& improved, bool restAsked);

// After a grid was taken from the choices between rest and the rest of the
// score: "Взят вариант 2 из 3: подряд ездят: 8 раз, оценка 20, пары
// встречаются от 1 до 2 раз.", whether the score is the best possible (never
// while pairs never meet that another choice brings together), then what was
// traded against the choices at either end.
QString restChoiceStatusText(const std::vector<RestChoice>& choices, std::size_t taken, std::int64_t lowerBound);

// After a change of lineup: the whole meeting's score, raced heats included,
// against the lowest its new heats allow.
QString replannedStatusText(std::int64_t score, std::int64_t lowerBound, bool stopped);
// After "Упорядочить заезды": whether the order changed ("Заезды упорядочены."
// or "Порядок уже лучший из найденных."), then how often somebody still drives
// two heats in a row from the last raced heat on, and why.
QString orderedStatusText(bool changed, std::int64_t backToBack, bool restImpossible);

// The same for a re-plan's result; with rest asked for, also how often
// somebody drives two heats in a row from the last raced heat on, and where
// that is not nobody, why.
QString replannedStatusText(const ReplanResult& replanned, bool restAsked);

// After a meeting or report was opened: "Открыт «file»", the heats raced,
// then the score as after a run.
QString openedStatusText(const QString& fileName, std::int32_t racedHeats, const RunSummary& meeting);

// After a PDF was written: what it holds and the file's name,
// "Отчет сохранен в PDF «day.pdf»." or "Таблица заездов сохранена в PDF «chart.pdf»."
enum class SavedPdf { Report, StartChart };
QString pdfSavedStatusText(SavedPdf what, const QString& fileName);

// Seconds as the status bar shows them: one decimal below ten, with a comma.
QString secondsText(double seconds);

} // namespace tarvelon
