/*
 * Plans a meeting of several classes that share the same cars and saves it as one file. The names
 * file gives the classes, and the heat counts fix the running order before any grid is sought.
 * Each class then goes through search, optional improvement and ordering by itself, with the
 * running order used to choose between its candidates. The finished classes are gathered in one
 * ClassedMeeting and saved after the last of them, so a failure on the way leaves no meeting file
 * written. The order of heats comes out as text at the end.
 */
#include "cli/classescommand.h"

#include "base/classedmeetingfile.h"
#include "base/inputfile.h"
#include "base/participantnames.h"
#include "base/resttext.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/reportoutput.h"
#include "engine/day/meetingclasses.h"
#include "engine/planning/improve.h"
#include "engine/planning/planner.h"
#include "engine/planning/score.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace tarvelon;

namespace {

struct ClassesRequest {
    QString namesPath;
    std::int32_t cars = 0;
    std::vector<std::int32_t> heats; // per class; empty: as many heats as participants
    // Read as a double, so "1e6" is accepted as well as "1000000".
    double tries = 100000;
    std::optional<double> improveSeconds;
    std::optional<std::uint64_t> seed;
    bool rest = false;
    ClassSequence sequence = ClassSequence::Interleaved;
    QString title;
    QString meetingPath;
    QString outputPath;
};

Reading<std::vector<std::int32_t>> parseCounts(const QString& value)
{
    std::vector<std::int32_t> counts;
    // Spaces around a number are allowed, "12, 6"; an empty part, as in "12,,6" or after a last
    // comma, fails toInt() and refuses the list.
    for (const QString& part : value.split(u',')) {
        bool ok = false;
        const int count = part.trimmed().toInt(&ok);
        if (!ok || count < 1)
            return UiError(QStringLiteral("после --heats нужны числа заездов классов через запятую: 12,6"));
        counts.push_back(count);
    }
    return counts;
}

Reading<ClassesRequest> parseRequest(const QStringList& args)
{
    ClassesRequest request;
    std::vector<QString> positional;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--classes")
            continue;
        if (arg == "--rest") {
            request.rest = true;
            continue;
        }
        if (arg == "--one-after-another") {
            request.sequence = ClassSequence::OneAfterAnother;
            continue;
        }
        // A lone "-" counts as positional. A negative car count such as "-3" does not: it is
        // refused below as an unknown option.
        if (!arg.startsWith(u'-') || arg.size() == 1) {
            positional.push_back(arg);
            continue;
        }
        // Tested before takeValue(), so that a mistyped option is named in the message rather than
        // blamed on its missing value.
        if (arg != "--heats" && arg != "--tries" && arg != "--improve" && arg != "--seed" && arg != "--title"
            && arg != "-m" && arg != "--meeting" && arg != "-o" && arg != "--output")
            return UiError(QStringLiteral("с --classes неизвестен параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--heats") {
            auto counts = parseCounts(value);
            if (const UiError* failure = failureOf(counts))
                return *failure;
            request.heats = std::get<std::vector<std::int32_t>>(counts);
        } else if (arg == "--tries") {
            bool ok = false;
            request.tries = value.toDouble(&ok);
            if (!ok || request.tries < 1)
                return UiError(QStringLiteral("после --tries нужно число таблиц не меньше 1"));
        } else if (arg == "--improve") {
            auto seconds = parseSeconds(value, QStringLiteral("время поиска должно быть от 0 до 86400 секунд"));
            if (const UiError* failure = failureOf(seconds))
                return *failure;
            request.improveSeconds = std::get<double>(seconds);
        } else if (arg == "--seed") {
            auto seed = parseSeed(value);
            if (const UiError* failure = failureOf(seed))
                return *failure;
            request.seed = std::get<std::uint64_t>(seed);
        } else if (arg == "--title") {
            request.title = value;
        } else if (arg == "-m" || arg == "--meeting") {
            request.meetingPath = value;
        } else {
            request.outputPath = value;
        }
    }
    // Options may stand before, between or after these two; only their own order matters, names
    // first and then the number of cars.
    if (positional.size() != 2)
        return UiError(QStringLiteral("с --classes нужны файл имен с классами и число машин: --classes ИМЕНА M"));
    request.namesPath = positional[0];
    bool ok = false;
    request.cars = positional[1].toInt(&ok);
    if (!ok || request.cars < 1)
        return UiError(QStringLiteral("число машин должно быть целым числом от 1"));
    if (request.meetingPath.isEmpty())
        return UiError(QStringLiteral("с --classes нужен файл встречи: -m ВСТРЕЧА.tarvelon"));
    return request;
}

// The classes of the names file, each name kept as a meeting keeps it.
Reading<std::vector<ClassNames>> readClassNames(const QString& path)
{
    constexpr qint64 LargestNamesFile = qint64{16} * 1024 * 1024;
    InputReading bytes = readInputFile(path, LargestNamesFile,
                                       QStringLiteral("Файл имен %1 слишком велик: это не список участников.").arg(path));
    if (const UiError* failure = failureOf(bytes))
        return *failure;
    QString text = decodedText(std::get<QByteArray>(bytes));
    // The pair goes first: replacing '\r' alone first would turn each "\r\n" into two line ends
    // and add an empty line after each line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    std::vector<std::string> lines;
    for (const QString& line : text.split(u'\n'))
        lines.push_back(line.toStdString());
    ClassNamesReading reading = classNamesOf(lines);
    if (reading.failure)
        return UiError(QStringLiteral("файл имен %1: %2").arg(path, QString::fromStdString(reading.failure->message)));
    if (reading.classes.size() < 2)
        return UiError(QStringLiteral("в файле имен %1 нет классов: класс начинается строкой вида «[Юниоры]», "
                                      "а классов нужно не меньше двух")
                           .arg(path));
    // Names are cleaned after the split into classes, so cleaning cannot change which lines are
    // read as headings.
    for (ClassNames& entry : reading.classes)
        for (std::string& name : entry.names)
            name = cleanName(QString::fromStdString(name)).toStdString();
    return reading.classes;
}

} // namespace

bool isClassesCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--classes"));
}

QString classesUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --classes ИМЕНА M -m ВСТРЕЧА [--heats 12,6] [--tries T] [--improve СЕКУНДЫ]\n"
        "                            [--seed S] [--rest] [--one-after-another] [--title ТЕКСТ] [-o ФАЙЛ]\n"
        "\n"
        "Встреча из нескольких классов на общих M машинах: у каждого класса свои участники, своя\n"
        "решетка, свои результаты и итоги. В файле ИМЕНА класс начинается строкой «[Юниоры]»,\n"
        "за ней — его участники по строке (номера внутри класса: 1, 2, ...). Решетка каждого\n"
        "класса ищется как при составлении решетки. Заезды классов чередуются по очереди в\n"
        "доле их числа заездов, так что участники класса отдыхают, пока едут другие.\n"
        "Порядок заездов дня выводится в стандартный вывод или в файл -o.\n"
        "  --heats 12,6        заездов в каждом классе (по умолчанию столько, сколько участников)\n"
        "  --tries T           сколько случайных таблиц сравнить в каждом классе (100000)\n"
        "  --rest              улучшать так, чтобы никто не ездил два заезда подряд\n"
        "  --one-after-another классы едут друг за другом, а не по очереди\n"
        "  -m, --meeting ФАЙЛ  файл встречи с классами (.tarvelon); результаты — --result … --class\n");
}

// `interrupted` may turn true from outside at any moment. It cuts the searches short but does not
// by itself drop the meeting: the grids found so far are still ordered, chosen and saved, unless
// some class has none yet. A failure before saveClassedMeetingFile() leaves nothing saved; one in
// delivering the text leaves the meeting file in place.
int runClassesCommand(const QStringList& arguments, const std::atomic<bool>& interrupted)
{
    const auto parsed = parseRequest(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const ClassesRequest& request = std::get<ClassesRequest>(parsed);
    if (auto refusal = checkRunFiles({{QStringLiteral("--classes"), request.namesPath}},
                                     {{QStringLiteral("-m"), request.meetingPath},
                                      {QStringLiteral("-o"), request.outputPath}}))
        return failedWith(*refusal);
    auto read = readClassNames(request.namesPath);
    if (const UiError* failure = failureOf(read))
        return failedWith(*failure);
    const std::vector<ClassNames>& classes = std::get<std::vector<ClassNames>>(read);
    // Counts go to classes by position: with "12,6" the first class in the file gets 12 heats and
    // the second 6.
    if (!request.heats.empty() && request.heats.size() != classes.size())
        return usageFailure(UiError(QStringLiteral("после --heats нужно %1 чисел — по одному на класс").arg(classes.size())));

    std::vector<std::int32_t> heatCounts;
    for (std::size_t c = 0; c < classes.size(); ++c)
        heatCounts.push_back(request.heats.empty() ? static_cast<std::int32_t>(classes[c].names.size())
                                                   : request.heats[c]);
    // Needs the counts alone, so it is settled before the grids and can judge them: the candidates
    // of every class are measured against this same order.
    const std::vector<RunningSlot> running = runningOrderOf(heatCounts, request.sequence);

    MeetingPlanner planner;
    if (request.seed)
        planner.useFixedSeed(*request.seed);
    // Handed to each search for its date and title; the names are put in later, once a grid is
    // chosen.
    Meeting today;
    today.date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    today.title = request.title.toStdString();
    SearchOptions searchOptions;
    NullProgress quiet;
    ClassedMeeting day;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const auto peoples = static_cast<std::int32_t>(classes[c].names.size());
        const std::int32_t heats = heatCounts[c];
        const QString className = QString::fromStdString(classes[c].name);
        const GridParams params = makeParams(peoples, request.cars, heats, request.tries);
        // The window's and the command line's checks of the counts: the search trusts them.
        std::optional<Failure> refusal = checkParams(params);
        if (!refusal)
            refusal = MeetingPlanner::checkRun(params, nullptr);
        if (refusal)
            return failedWith(UiError(QStringLiteral("класс «%1»: %2").arg(className, uiErrorOf(*refusal).message()),
                                      UiError::Kind::Invalid));
        Planned<SearchResult> planned = planner.findBestGrid(params, quiet, &interrupted, searchOptions, &today);
        if (planned.result.failure)
            return failedWith(notWritten(uiErrorOf(*planned.result.failure)));
        // An interrupted search still counts when it completed at least one grid. With none for
        // this class the run ends, and the grids of earlier classes are dropped with it.
        if (planned.result.gridsMade == 0)
            return failedWith(UiError(QStringLiteral("остановлено до первой готовой таблицы, встреча не записана"),
                                      UiError::Kind::NotDone));
        // Rest is about the running order: heats of a class apart in it need
        // no rest between them, so a grid improved without rest often keeps
        // it there at a far better score. With rest both are tried.
        std::vector<Meeting> candidates;
        // Both rounds start from a copy of the same grid. The time is spent in each: two classes
        // with --rest and --improve 60 ask for 2 × 2 × 60 = 240 seconds in all. Without --improve
        // the two rounds do the same.
        for (const bool rest : request.rest ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            Meeting meeting = planned.meeting;
            if (request.improveSeconds && !interrupted) {
                ImproveOptions options;
                options.seconds = *request.improveSeconds;
                options.rest = rest;
                options.seed = request.seed;
                // A failed improvement is not an error: the meeting keeps the grid it had.
                if (Planned<ImproveResult> better = planner.improve(meeting, options, &interrupted);
                    !better.result.failure)
                    meeting = std::move(better.meeting);
            }
            if (auto ordered = MeetingPlanner::order(meeting))
                meeting = std::move(ordered->meeting);
            candidates.push_back(std::move(meeting));
        }
        const auto index = static_cast<std::int32_t>(c);
        const auto quality = [&](const Meeting& meeting) {
            // Pairs compare by the first part and use the score only between equals, lower being
            // better: 0 back to back with a score of 900 beats 1 with a score of 500.
            return std::pair(classBackToBack(meeting, index, running), scoreGrid(paramsOf(meeting), *tableOf(meeting)));
        };
        // The list holds at least one meeting, so the result can be dereferenced. On a tie
        // min_element() gives the earliest, the one improved without rest.
        Meeting meeting = std::move(*std::min_element(candidates.begin(), candidates.end(),
                                                      [&](const Meeting& a, const Meeting& b) {
                                                          return quality(a) < quality(b);
                                                      }));
        QStringList names;
        for (const std::string& name : classes[c].names)
            names << QString::fromStdString(name);
        // Put in after the choice: up to here participants are just numbers, and name k of the
        // class belongs to number k.
        putNames(meeting, ParticipantNames(names, request.title));
        const auto grid = tableOf(meeting);
        std::fprintf(stderr, "tarvelon-cli: класс «%s»: участников %d, заездов %d, оценка %lld\n",
                     className.toUtf8().constData(), peoples, heats,
                     static_cast<long long>(scoreGrid(paramsOf(meeting), *grid)));
        // Appended in the order of the names file, so position c here is the classIndex that the
        // running order's slots refer to.
        day.classes.push_back({classes[c].name, std::move(meeting)});
    }
    day.running = running;
    std::fprintf(stderr, "tarvelon-cli: порядок заездов: %s\n",
                 backToBackText(runningBackToBack(day), request.rest, false).toUtf8().constData());

    if (auto failure = saveClassedMeetingFile(request.meetingPath, day))
        return failedWith(notWritten(*failure));
    QStringList lines{QStringLiteral("Порядок заездов:")};
    for (std::size_t i = 0; i < day.running.size(); ++i) {
        const RunningSlot& slot = day.running[i];
        QStringList seats;
        // Heats are numbered from 1 in a slot, hence the minus one. Seat 0 is a car that stands
        // empty: 3, 0, 5 prints as "3 - 5".
        for (std::int32_t seat : day.classes[slot.classIndex].meeting.heats[slot.heat - 1])
            seats << (seat == 0 ? QStringLiteral("-") : QString::number(seat));
        // The last two texts go in with one arg() call, so a "%3" in a class's name is left as it
        // is and not filled in.
        lines << QStringLiteral("%1. %2: %3")
                     .arg(i + 1)
                     .arg(QString::fromStdString(runningHeatName(day, slot)), seats.join(u' '));
    }
    if (auto failure = deliverText(request.outputPath, lines))
        return failedWith(*failure);
    // Set even during saving, the flag gives this status; the files are written either way.
    return interrupted ? InterruptedButWritten : Written;
}
