#include "cli/pdfreport.h"

#include "print/reportprinter.h"

#include <QDate>

std::optional<tarvelon::UiError> writePdfReport(const QString& path, const QStringList& lines,
                                                const tarvelon::GridParams& params, const QString& title)
{
    tarvelon::PrintHeading heading;
    heading.title = title;
    heading.counts = tarvelon::PrintHeading::Counts{params.peoples, params.cars, params.heats};
    heading.date = QDate::currentDate();
    return tarvelon::exportReportPdf(path, lines, heading);
}
