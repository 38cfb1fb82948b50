/*
 * Builds a championship table from several meetings and writes it as text, CSV or PDF. The
 * meetings come either from files named on the command line or from the rounds of one season file,
 * and both ways lead to the same SeasonFiles. Bad files are reported and either stop the run or,
 * with --skip-bad, are left out; buildSeason then makes the one table that all the outputs share.
 * Options from the season file are laid down first and the command line's are put over them, so
 * the order of those steps matters.
 */
#include "cli/seasoncommand.h"

#include "base/csvfile.h"
#include "base/numbertexts.h"
#include "base/seasonfile.h"
#include "base/seasonfiles.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/reportoutput.h"
#include "engine/day/season.h"
#include "print/seasonsheet.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace tarvelon;

namespace {

// After parsing, exactly one of meetingPaths and seasonPath is filled. The drop and the title are
// optional so that an option not given can be told from one given as 0 or as empty text.
struct SeasonRequest {
    QStringList meetingPaths;
    QString seasonPath; // a season file in place of the meeting files
    std::optional<int> drop;
    bool skipBad = false;
    bool countUnfinished = false;
    std::optional<QString> title;
    QString outputPath; // empty: standard output, unless a CSV or a PDF is asked for
    QString csvPath;
    char csvSeparator = ','; // ';' for spreadsheets set to Russian
    QString pdfPath;
};

Reading<SeasonRequest> parseSeason(const QStringList& args)
{
    SeasonRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Here --season is a bare switch without a value. Any argument that does not start with a
        // dash is a meeting or season file, so files may stand before, between or after the
        // options.
        if (arg == "--season")
            continue;
        if (arg == "--skip-bad") {
            request.skipBad = true;
            continue;
        }
        if (arg == "--count-unfinished") {
            request.countUnfinished = true;
            continue;
        }
        if (!arg.startsWith(u'-')) {
            request.meetingPaths.push_back(arg);
            continue;
        }
        // Unknown options are refused before a value is taken, so the message names the option
        // itself and not a missing value.
        if (arg != "--drop" && arg != "--title" && arg != "-o" && arg != "--output" && arg != "--csv"
            && arg != "--pdf" && arg != "--csv-separator")
            return UiError(QStringLiteral("с --season неизвестен параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--drop") {
            const std::optional<std::int32_t> drop = valueOf(toInteger(value));
            if (!drop || *drop < 0)
                return UiError(QStringLiteral("после --drop нужно целое число от 0: сколько худших этапов не считать"));
            request.drop = *drop;
            continue;
        }
        if (arg == "--title") {
            request.title = value;
            continue;
        }
        if (arg == "--csv-separator") {
            const Reading<char> separator = parseCsvSeparator(value);
            if (const UiError* failure = failureOf(separator))
                return *failure;
            request.csvSeparator = std::get<char>(separator);
            continue;
        }
        // Only the options that name a file get this far; drop, title and separator have been
        // dealt with above.
        const Reading<QString> path = parseFileName(value);
        if (const UiError* failure = failureOf(path))
            return *failure;
        (arg == "--csv" ? request.csvPath : arg == "--pdf" ? request.pdfPath : request.outputPath) =
            std::get<QString>(path);
    }
    if (request.meetingPaths.isEmpty())
        return UiError(QStringLiteral("после --season нужны файлы встреч или файл чемпионата"));
    // A single season file anywhere among the paths decides the mode, and it must then be alone.
    // takeFirst moves it out, leaving the meeting list empty for the rounds that runSeasonCommand
    // adds.
    if (std::any_of(request.meetingPaths.begin(), request.meetingPaths.end(), isSeasonFilePath)) {
        if (request.meetingPaths.size() > 1)
            return UiError(QStringLiteral("файл чемпионата указывают один, без файлов встреч: этапы в нем"));
        request.seasonPath = request.meetingPaths.takeFirst();
    }
    return request;
}

} // namespace

bool isSeasonCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--season"));
}

QString seasonUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --season ВСТРЕЧА ВСТРЕЧА ... | ЧЕМПИОНАТ.tarvelon-season\n"
        "                            [--drop R] [--skip-bad] [--count-unfinished]\n"
        "                            [--title НАЗВАНИЕ] [--csv ФАЙЛ] [--csv-separator ';'] [--pdf ФАЙЛ]\n"
        "                            [-o ФАЙЛ]\n"
        "\n"
        "Таблица чемпионата: складывает очки за встречу (100 за первое место и меньше) из\n"
        "файлов встреч (.tarvelon) с результатами; этапы идут по датам встреч. Файл\n"
        "чемпионата (.tarvelon-season, его сохраняет окно «Чемпионат») дает название, этапы\n"
        "в своем порядке и их названия, объединенные имена и прочие настройки; --drop и\n"
        "--title заменяют его настройки. Таблица — в ФАЙЛ -o или, когда других файлов не\n"
        "заказано, в стандартный вывод (текст в UTF-8).\n"
        "  --drop R            не считать R худших этапов каждого участника (пропущенный — первым)\n"
        "  --skip-bad          сделать таблицу без файлов, которые не годятся (испорчен, без\n"
        "                      результатов, указан дважды); без него такой файл — ошибка\n"
        "  --count-unfinished  считать этапы, где у заездов нет результатов (иначе они\n"
        "                      только названы под таблицей как неоконченные)\n"
        "  --title НАЗВАНИЕ    название чемпионата над таблицей и в заголовке PDF\n"
        "  --csv ФАЙЛ          таблица в CSV: place,name,названия этапов,...,total\n"
        "  --csv-separator ';' поля CSV через точку с запятой, как для итогов встречи\n"
        "  --pdf ФАЙЛ          таблица в PDF на A4\n"
        "Файлы одной встречи, сохраненные в разное время, — один этап: берется файл с большим\n"
        "числом результатов, а строка в стандартном потоке ошибок называет оба файла.\n");
}

int runSeasonCommand(const QStringList& arguments)
{
    const auto parsed = parseSeason(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const auto& request = std::get<SeasonRequest>(parsed);
    // The season file gives the rounds; the command line may change its drop and title.
    SeasonDocument season;
    // A copy, because the rounds of a season file are added to it. In that mode the list serves
    // only the check of inputs against outputs; the reading itself goes by the season's rounds.
    QStringList meetingPaths = request.meetingPaths;
    if (!request.seasonPath.isEmpty()) {
        Reading<SeasonDocument> read = readSeasonFile(request.seasonPath);
        if (const UiError* failure = failureOf(read))
            return failedWith(*failure);
        season = withFilesResolved(std::get<SeasonDocument>(std::move(read)), request.seasonPath);
        if (season.rounds.empty())
            return failedWith(UiError(QStringLiteral("в файле чемпионата нет ни одного этапа, таблица не сделана")));
        for (const SeasonDocumentRound& round : season.rounds)
            meetingPaths.push_back(QString::fromStdString(round.file));
    }
    // A missing meeting file is the reader's to name; the checks keep outputs off the inputs.
    std::vector<NamedFile> inputs;
    // The season path is checked along with the meetings, so an output cannot overwrite it either.
    // Without a season file the path is empty, which is no file, and it drops out here.
    for (const QString& path : meetingPaths + QStringList{request.seasonPath}) {
        if (QFileInfo(path).isFile())
            inputs.push_back({QStringLiteral("--season"), path});
    }
    if (const auto refusal = checkRunFiles(inputs, {{QStringLiteral("-o"), request.outputPath},
                                                    {QStringLiteral("--csv"), request.csvPath},
                                                    {QStringLiteral("--pdf"), request.pdfPath}}))
        return failedWith(*refusal);
    // Rounds read through the season document keep what it says about them, while bare paths have
    // only the meeting files to go by.
    const SeasonFiles files = request.seasonPath.isEmpty() ? readSeasonFiles(meetingPaths) : readSeasonRounds(season);
    for (const QString& note : files.notes)
        printError(note);
    // Every problem is printed before the decision below, so one run names all the bad files and
    // not just the first.
    for (const SeasonFileProblem& problem : files.problems)
        printError(problem.message);
    if (!files.problems.empty() && !request.skipBad)
        return failedWith(UiError(QStringLiteral("таблица не сделана; --skip-bad сделает ее без этих файлов")));
    // With --skip-bad all the files may have been left out, so an empty list has to be caught here
    // too.
    if (files.rounds.empty())
        return failedWith(UiError(QStringLiteral("не осталось ни одной встречи с результатами, таблица не сделана")));

    // The season file's settings are the base and the lines below replace only what was given:
    // with a drop of 2 in the file, --drop 0 counts every round, while no --drop keeps the 2.
    SeasonOptions options = request.seasonPath.isEmpty() ? SeasonOptions{} : seasonOptionsOf(season);
    if (request.drop)
        options.dropWorst = *request.drop;
    if (request.title)
        options.title = request.title->toStdString();
    // Joined by "or", so the command line can turn this on but cannot turn off what the season
    // file has set.
    options.countUnfinished = options.countUnfinished || request.countUnfinished;
    const SeasonTable table = buildSeason(files.rounds, options);
    // Meetings may have been read and still give no round, because unfinished ones are not counted
    // unless asked for; the message therefore names the option.
    if (table.rounds.empty())
        return failedWith(UiError(QStringLiteral("ни один этап не окончен; --count-unfinished посчитает их")));
    const QString title = QString::fromStdString(options.title);
    if (!request.csvPath.isEmpty()) {
        if (const auto failure = saveCsvFile(request.csvPath, csvBytes(seasonCsvRows(table), request.csvSeparator)))
            return failedWith(notWritten(*failure));
    }
    if (!request.pdfPath.isEmpty()) {
        if (const auto failure =
                exportSeasonSheetPdf(request.pdfPath, {&table, title, QDate::currentDate()}))
            return failedWith(notWritten(*failure));
    }
    // The text is written when -o names a file or when nothing else was ordered. With --csv alone
    // standard output stays empty; with --csv and -o both files are made.
    if (!request.outputPath.isEmpty() || (request.csvPath.isEmpty() && request.pdfPath.isEmpty())) {
        QStringList lines;
        for (const std::string& line : seasonTextLines(table))
            lines.push_back(QString::fromStdString(line));
        const QStringList notes = unnamedNotes(table);
        // The notes follow the table after a blank line, which is left out when there are none.
        if (!notes.isEmpty())
            lines << QString() << notes;
        if (const auto failure = deliverText(request.outputPath, lines))
            return failedWith(*failure);
    }
    return Written;
}
