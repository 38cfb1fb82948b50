#include "cli/pdfreport.h"

#include "print/reportprinter.h"

#include <QDate>
#include <QGuiApplication>

#include <cstring>

namespace {

bool asksForPdf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strcmp(argv[i], "--chart") == 0)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (!asksForPdf(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // Fonts without a screen; a platform chosen by the caller still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

std::optional<tarvelon::UiError> writePdfReport(const QString& path, const QStringList& lines,
                                                const tarvelon::GridParams& params, const QString& title)
{
    tarvelon::PrintHeading heading;
    heading.title = title;
    heading.counts = tarvelon::PrintHeading::Counts{params.peoples, params.cars, params.heats};
    heading.date = QDate::currentDate();
    return tarvelon::exportReportPdf(path, lines, heading);
}
