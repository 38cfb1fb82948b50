/*
 * Turns report lines and a grid into a PDF: it fills the page heading, works out the pair meetings
 * and hands the exporter a callback that draws them as a matrix.
 */
#include "cli/pdfreport.h"

#include "engine/planning/pairmeetings.h"
#include "print/meetingmatrixchart.h"
#include "print/reportprinter.h"

#include <QDate>

std::optional<tarvelon::UiError> writePdfReport(const QString& path, const QStringList& lines,
                                                const tarvelon::GridParams& params, const tarvelon::HeatTable& grid,
                                                const QString& title)
{
    tarvelon::PrintHeading heading;
    heading.title = title;
    heading.counts = tarvelon::PrintHeading::Counts{params.peoples, params.cars, params.heats};
    heading.date = QDate::currentDate();
    const tarvelon::PairMeetings meetings = tarvelon::pairMeetings(params, grid);
    // The callback holds the meetings by reference, so that local has to outlive each call of it.
    return tarvelon::exportReportPdf(path, lines, heading, {[&](QPainter& painter, const QRectF& body) {
                                         tarvelon::paintMeetingMatrix(painter, meetings, body);
                                     }});
}
