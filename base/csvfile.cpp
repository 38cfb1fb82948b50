#include "base/csvfile.h"

#include <QRegularExpression>

namespace tarvelon {

namespace {

// A negative number, "-0,93" or "-12": the program's own signed figures,
// which a spreadsheet must read as numbers and which run nothing.
bool negativeNumber(const QString& text)
{
    static const QRegularExpression Number(QStringLiteral("^-[0-9]+([.,][0-9]+)?$"));
    return Number.match(text).hasMatch();
}

// A spreadsheet takes a cell that begins with one of these for a formula.
bool readAsFormula(const QString& text)
{
    static const QString Starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && Starts.contains(text.front()) && !negativeNumber(text);
}

QByteArray csvField(const QString& text, char separator)
{
    QByteArray bytes = text.toUtf8();
    // The common guard against formula injection: a single quote before the
    // text, inside quotes, makes the spreadsheet show the cell as text. A
    // name that itself begins with a quote gets one more, so that dropping
    // the first quote always gives the name back.
    const bool guarded = readAsFormula(text) || text.startsWith(u'\'');
    if (guarded)
        bytes.prepend('\'');
    if (guarded || bytes.contains(separator) || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

} // namespace

QByteArray gridCsvBytes(const GridParams& params, const HeatTable& grid, const ParticipantNames& names,
                        char separator)
{
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += QByteArray("heat,car,number,name").replace(',', separator) + "\r\n";
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t number = grid.at(h, c);
            bytes += QByteArray::number(h) + separator + QByteArray::number(c) + separator + QByteArray::number(number) +
                     separator + csvField(number == 0 ? QString() : names.nameOf(number), separator) + "\r\n";
        }
    }
    return bytes;
}

QByteArray csvBytes(const QList<QStringList>& rows, char separator)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                bytes += separator;
            bytes += csvField(row[i], separator);
        }
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray csvBytes(const std::vector<std::vector<std::string>>& rows, char separator)
{
    QList<QStringList> texts;
    for (const auto& row : rows) {
        QStringList& line = texts.emplaceBack();
        for (const std::string& field : row)
            line << QString::fromStdString(field);
    }
    return csvBytes(texts, separator);
}

std::optional<UiError> saveCsvFile(const QString& path, const QByteArray& bytes, const ReportTargetFactory& makeTarget)
{
    return saveFileBytes(path, bytes, makeTarget);
}

} // namespace tarvelon
