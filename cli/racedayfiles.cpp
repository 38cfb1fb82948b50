#include "cli/racedayfiles.h"

#include "base/csvfile.h"
#include "base/participantnames.h"
#include "print/startchart.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

using namespace tarvelon;

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    bool chart = false;
    for (int i = 1; i < argc; ++i)
        chart = chart || std::strcmp(argv[i], "--chart") == 0;
    if (!chart)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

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
            std::fprintf(stderr, "tarvelon-cli: %s\n", notice.toUtf8().constData());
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
