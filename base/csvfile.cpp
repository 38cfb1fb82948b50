#include "base/csvfile.h"

namespace tarvelon {

namespace {

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

} // namespace

QByteArray gridCsvBytes(const GridParams& params, const HeatTable& grid, const ParticipantNames& names)
{
    QByteArray bytes("\xEF\xBB\xBF" "heat,car,number,name\r\n");
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t number = grid.at(h, c);
            bytes += QByteArray::number(h) + ',' + QByteArray::number(c) + ',' + QByteArray::number(number) + ',' +
                     csvField(number == 0 ? QString() : names.nameOf(number)) + "\r\n";
        }
    }
    return bytes;
}

std::optional<UiError> saveCsvFile(const QString& path, const QByteArray& bytes, const ReportTargetFactory& makeTarget)
{
    return saveFileBytes(path, bytes, makeTarget);
}

} // namespace tarvelon
