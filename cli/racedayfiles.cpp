#include "cli/racedayfiles.h"

#include "base/csvfile.h"
#include "base/participantnames.h"
#include "cli/clicommon.h"
#include "print/startchart.h"

#include <QDate>

using namespace tarvelon;

std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const GridParams& params, const HeatTable& grid)
{
    // Scripts get the names they hand in, never those remembered by the window.
    ParticipantNames names;
    if (!options.namesPath.isEmpty()) {
        const NamesFile file = readNamesFile(options.namesPath, params.peoples);
        if (file.failure)
            return file.failure->message();
        for (const auto& [number, name] : file.read->names)
            names.setName(number, name);
        if (const QString notice = namesNotice(*file.read); !notice.isEmpty())
            printError(notice);
    }
    if (!options.csvPath.isEmpty()) {
        if (const auto failure = saveCsvFile(options.csvPath, gridCsvBytes(params, grid, names)))
            return failure->message();
    }
    if (!options.chartPath.isEmpty()) {
        const StartChart chart{params, &grid, names, QDate::currentDate()};
        if (const auto failure = exportStartChartPdf(options.chartPath, chart))
            return failure->message();
    }
    return std::nullopt;
}
