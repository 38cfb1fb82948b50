/*
 * Turns a season document into JSON and back, and ties the round files it names to the folder the
 * season lies in. Reading goes from the file's bytes through the JSON syntax, the format name and
 * the version to the fields, and the first failure ends it with a message. On disk the round files
 * are relative to the season's folder. saveSeasonFile makes them so, while readSeasonFile returns
 * them as written, so withFilesResolved has to run before they are opened.
 */
#include "base/seasonfile.h"

#include "base/atomicwrite.h"
#include "base/inputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace tarvelon {
namespace {

// seasonFileBytes writes this and readSeason demands it exactly, so changing it makes the files
// already saved unreadable.
const QString FormatName = QStringLiteral("tarvelon-season");

// Leaves the kind at UiError's default, Invalid: the file cannot be used and nothing was done.
UiError broken(const QString& why)
{
    return UiError(QStringLiteral("Файл чемпионата поврежден: %1").arg(why));
}

UiError badField(const QString& field, const QString& what)
{
    return broken(QStringLiteral("поле «%1» %2.").arg(field, what));
}

// JSON has one kind of number, read here as a double, so 3.0 passes as 3 while 2.5 is refused. The
// upper bound is checked before the cast, because converting a double that does not fit an int is
// undefined. Empty means not a number, not whole or out of range.
std::optional<int> wholeNumber(const QJsonValue& value, int least)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < least || d > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

std::string text(const QJsonValue& value)
{
    return value.toString().toStdString();
}

// A field that may be absent but, when there, is of its kind.
bool ofKind(const QJsonObject& object, const QString& key, bool (QJsonValue::*is)() const)
{
    // An explicit null is not undefined, so "title": null is refused while a missing title passes.
    const QJsonValue value = object.value(key);
    return value.isUndefined() || (value.*is)();
}

// Stops at the first wrong field and returns its error, so a half-read season never gets out. Only
// "rounds" must be present, though its list may be empty. Qt's conversions give an empty string,
// an empty array or false for an absent value, which is why the optional fields are checked with
// ofKind first and then read without a further test.
Reading<SeasonDocument> readRoot(const QJsonObject& root)
{
    SeasonDocument season;
    if (!ofKind(root, QStringLiteral("title"), &QJsonValue::isString))
        return badField(QStringLiteral("title"), QStringLiteral("должно быть строкой"));
    season.title = text(root.value(QStringLiteral("title")));

    const QJsonValue rounds = root.value(QStringLiteral("rounds"));
    if (!rounds.isArray())
        return badField(QStringLiteral("rounds"), QStringLiteral("должно быть списком этапов"));
    for (const QJsonValue& value : rounds.toArray()) {
        // A value that is not an object becomes an empty one here, so the lookups are harmless and
        // the check below can refuse it together with a missing or empty file.
        const QJsonObject round = value.toObject();
        const QJsonValue file = round.value(QStringLiteral("file"));
        if (!value.isObject() || !file.isString() || file.toString().isEmpty())
            return badField(QStringLiteral("rounds"), QStringLiteral("должно указывать файл встречи каждого этапа"));
        if (!ofKind(round, QStringLiteral("name"), &QJsonValue::isString))
            return badField(QStringLiteral("name"), QStringLiteral("должно быть строкой"));
        season.rounds.push_back({text(file), text(round.value(QStringLiteral("name")))});
    }

    // An absent field leaves dropWorst as SeasonDocument sets it; one that is present must be a
    // whole number from 0.
    if (const QJsonValue drop = root.value(QStringLiteral("drop_worst")); !drop.isUndefined()) {
        const auto value = wholeNumber(drop, 0);
        if (!value)
            return badField(QStringLiteral("drop_worst"), QStringLiteral("должно быть целым числом от 0"));
        season.dropWorst = *value;
    }
    if (!ofKind(root, QStringLiteral("points"), &QJsonValue::isArray))
        return badField(QStringLiteral("points"), QStringLiteral("должно быть списком очков за места"));
    // One bad element refuses the whole season: skipping it would shift the points of the places
    // after it.
    for (const QJsonValue& value : root.value(QStringLiteral("points")).toArray()) {
        const auto points = wholeNumber(value, 0);
        if (!points)
            return badField(QStringLiteral("points"), QStringLiteral("должно быть списком целых чисел от 0"));
        season.points.push_back(*points);
    }
    if (!ofKind(root, QStringLiteral("count_unfinished"), &QJsonValue::isBool))
        return badField(QStringLiteral("count_unfinished"), QStringLiteral("должно быть true или false"));
    season.countUnfinished = root.value(QStringLiteral("count_unfinished")).toBool();

    if (!ofKind(root, QStringLiteral("merges"), &QJsonValue::isArray))
        return badField(QStringLiteral("merges"), QStringLiteral("должно быть списком"));
    for (const QJsonValue& value : root.value(QStringLiteral("merges")).toArray()) {
        const QJsonObject merge = value.toObject();
        const QJsonValue shown = merge.value(QStringLiteral("shown"));
        const QJsonValue names = merge.value(QStringLiteral("names"));
        // The shown name must keep something after tidying, so a blank one is refused. What is
        // stored is the text as written, not the tidied form.
        if (!value.isObject() || !shown.isString() || tidiedName(text(shown)).empty() || !names.isArray())
            return badField(QStringLiteral("merges"),
                            QStringLiteral("должно давать каждому объединению имя для показа и список написаний"));
        NameMerge read{text(shown), {}};
        // An empty list of spellings is accepted; an element that is not a string is not.
        for (const QJsonValue& name : names.toArray()) {
            if (!name.isString())
                return badField(QStringLiteral("names"), QStringLiteral("должно быть списком строк"));
            read.names.push_back(text(name));
        }
        season.merges.push_back(std::move(read));
    }
    return season;
}

} // namespace

// Writes every field, even one that is empty or at its default, under the keys readRoot looks up;
// a key renamed here has to be renamed there too.
QByteArray seasonFileBytes(const SeasonDocument& season)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatName);
    root.insert(QStringLiteral("version"), SeasonFormatVersion);
    root.insert(QStringLiteral("title"), QString::fromStdString(season.title));
    QJsonArray rounds;
    for (const SeasonDocumentRound& round : season.rounds)
        rounds.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(round.name)},
                                  {QStringLiteral("file"), QString::fromStdString(round.file)}});
    root.insert(QStringLiteral("rounds"), rounds);
    root.insert(QStringLiteral("drop_worst"), season.dropWorst);
    QJsonArray points;
    for (const int p : season.points)
        points.append(p);
    root.insert(QStringLiteral("points"), points);
    root.insert(QStringLiteral("count_unfinished"), season.countUnfinished);
    QJsonArray merges;
    for (const NameMerge& merge : season.merges) {
        QJsonArray names;
        for (const std::string& name : merge.names)
            names.append(QString::fromStdString(name));
        merges.append(QJsonObject{{QStringLiteral("shown"), QString::fromStdString(merge.shown)},
                                  {QStringLiteral("names"), names}});
    }
    root.insert(QStringLiteral("merges"), merges);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checks from the outside in: syntax, then whether this is a season at all, then the version, and
// only then the fields. A file of a later format is thus refused with the advice to update before
// a field it may have changed is called broken.
Reading<SeasonDocument> readSeason(const QByteArray& bytes)
{
    // The mark is cut from a copy, and both the parser and the line count below use that copy, so
    // the error's offset fits the text it is counted in.
    QByteArray json = bytes;
    if (json.startsWith("\xEF\xBB\xBF"))
        json.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        // Qt words the error in English only: the line is what helps.
        return broken(QStringLiteral("ошибка в записи JSON в строке %1.").arg(json.left(error.offset).count('\n') + 1));
    const QJsonObject root = document.object();
    // A top-level array gives an empty root object; it is reported as not being a season file
    // rather than as a broken one.
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != FormatName)
        return UiError(QStringLiteral("Это не файл чемпионата Tarvelon."));
    const auto version = wholeNumber(root.value(QStringLiteral("version")), 1);
    if (!version)
        return badField(QStringLiteral("version"), QStringLiteral("должно быть целым числом от 1"));
    if (*version > SeasonFormatVersion)
        return UiError(QStringLiteral("Файл чемпионата записан более новой версией Tarvelon (формат %1): "
                                      "эта версия читает формат не новее %2. Обновите программу.")
                           .arg(*version)
                           .arg(SeasonFormatVersion));
    return readRoot(root);
}

Reading<SeasonDocument> readSeasonFile(const QString& path)
{
    // Thousands of rounds and merges stay far below this.
    constexpr qint64 LargestSeason = qint64{16} * 1024 * 1024;
    // The limit is 16 MiB, 16777216 bytes; the text handed over is the message for a file that is
    // too large.
    Reading<QByteArray> read =
        readInputFile(path, LargestSeason, QStringLiteral("Это не файл чемпионата Tarvelon: файл слишком велик."));
    if (auto* failure = std::get_if<UiError>(&read))
        return std::move(*failure);
    // Only failures from readSeason get the path put in front here; one from readInputFile was
    // returned above unchanged.
    Reading<SeasonDocument> season = readSeason(std::get<QByteArray>(read));
    if (auto* failure = std::get_if<UiError>(&season))
        return UiError(QStringLiteral("«%1»: %2").arg(QDir::toNativeSeparators(path), failure->message()));
    return season;
}

// Works on a copy, so the caller's document keeps its own paths. A relative round file is taken
// from the folder of the new path, so when a season moves to another folder its files must be
// resolved against the old one first.
std::optional<UiError> saveSeasonFile(const QString& path, const SeasonDocument& season)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    SeasonDocument saved = season;
    for (SeasonDocumentRound& round : saved.rounds) {
        // Made absolute first, so that relative and absolute entries go the same way: for a season
        // in /cup, both "may/a.tarvelon" and "/cup/may/a.tarvelon" are saved as "may/a.tarvelon".
        // On Windows a file on another drive has no relative path and stays absolute.
        const QString file = folder.absoluteFilePath(QDir::fromNativeSeparators(QString::fromStdString(round.file)));
        round.file = QDir::fromNativeSeparators(folder.relativeFilePath(file)).toStdString();
    }
    return writeFileWhole(path, seasonFileBytes(saved));
}

QString roundFilePath(const QString& seasonPath, const std::string& file)
{
    const QString given = QDir::fromNativeSeparators(QString::fromStdString(file));
    // An absolute file is kept and a relative one is joined to the season's folder; cleanPath then
    // folds the dots. With the season in /cup/2026, "../may/a.tarvelon" becomes
    // "/cup/may/a.tarvelon".
    return QDir::cleanPath(QFileInfo(seasonPath).absoluteDir().absoluteFilePath(given));
}

// Takes the season by value and changes only that copy. Paths already absolute stay so, which
// makes a second call with the same season path harmless.
SeasonDocument withFilesResolved(SeasonDocument season, const QString& seasonPath)
{
    for (SeasonDocumentRound& round : season.rounds)
        round.file = roundFilePath(seasonPath, round.file).toStdString();
    return season;
}

bool isSeasonFilePath(const QString& path)
{
    // Looks only at the end of the name, in any letter case; the file need not exist. The dot is
    // part of the match, so a name that merely ends in the same letters does not count.
    return path.endsWith(QStringLiteral(".") + QLatin1String(SeasonFileExtension), Qt::CaseInsensitive);
}

} // namespace tarvelon
