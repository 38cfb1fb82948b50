/*
 * Holds the help and version texts of the grid search and turns its arguments into options. The
 * parser goes through the arguments once, from left to right: options are taken out with their
 * values, and what remains is collected as text. After that the four counts N M K T are converted
 * and checked together. The outcome is the options, a request for help or version, or the first
 * error met.
 */
#include "cli/options.h"

#include "base/numbertexts.h"
#include "base/uierror.h"
#include "cli/clicommon.h"

using namespace tarvelon;

// The race day options describe themselves in raceDayUsage, whose text is set in the middle. The
// limits named here are plain words, not taken from the checks, so a changed limit has to be
// changed in this text as well.
QString cliUsage()
{
    return QStringLiteral(
        "Использование: tarvelon-cli N M K T [-o ФАЙЛ] [--pdf ФАЙЛ] [--threads J] [--seed S] [--improve СЕКУНДЫ]\n"
        "                    [--rest] [--rest-choice В] [--ready] [--order] [--names ФАЙЛ] [--csv ФАЙЛ]\n"
        "                    [--chart ФАЙЛ.pdf]\n"
        "\n"
        "Составляет стартовую решетку: N участников, M машин, K заездов, T случайных таблиц,\n"
        "из которых выбирается лучшая. Отчет записывается в ФАЙЛ или, без -o и --pdf,\n"
        "в стандартный вывод: в файл и в канал — в кодировке Windows-1251 (CR LF), как его\n"
        "сохраняет окно программы, на терминал — в UTF-8.\n"
        "\n"
        "  -o, --output ФАЙЛ   записать отчет в ФАЙЛ (файл заменяется целиком)\n"
        "  --pdf ФАЙЛ          записать отчет в PDF, как «Экспорт в PDF...» (файл заменяется целиком)\n"
        "  --threads J         число потоков (по умолчанию все ядра)\n"
        "  --seed S            начальное число генератора: одинаковые S дают одинаковый отчет\n"
        "  --improve СЕКУНДЫ   улучшать лучшую таблицу около СЕКУНД (0 — не улучшать); с --seed\n"
        "                      вместо часов постоянный объем работы, и отчет тот же на любой\n"
        "                      машине (при том же числе потоков)\n"
        "  --rest              улучшать только так, чтобы никто не ездил два заезда подряд\n"
        "                      (заезды идут в таком порядке); где это невозможно — как можно реже\n"
        "  --rest-choice В     улучшать с отдыхом и без него, вывести варианты (сколько раз ездят\n"
        "                      подряд, оценка, сколько пар не встречается, как часто встречаются\n"
        "                      пары) и взять вариант В; 1 — меньше всего езды подряд\n"
        "  --ready             писать в поток ошибок «tarvelon-cli: поиск начат» и «tarvelon-cli:\n"
        "                      улучшение начато», когда их уже можно остановить Ctrl-C\n")
        + raceDayUsage() + QStringLiteral(
        "  -h, --help          эта справка\n"
        "  --version           версия программы\n"
        "\n"
        "K не больше 1000, и K × M должно делиться на N. T не меньше 1, дробная часть\n"
        "пишется через точку.\n"
        "Ctrl-C останавливает перебор и записывает лучшую таблицу из найденных.\n"
        "Файлы проверяются до перебора; устройство или канал (/dev/null) пишется напрямую.\n"
        "Код возврата: 0 — отчет записан, 1 — отчет не записан, 2 — неверные параметры\n"
        "или файлы (ничего не записано).\n");
}

QString cliVersion()
{
    // The macro has to be a string literal, since it is joined to its neighbours by plain literal
    // concatenation.
    return QStringLiteral("tarvelon-cli " TARVELON_VERSION "\n");
}

// The first argument that settles the matter ends the parsing: "--help --threads 0" gives the
// help, while "--threads 0 --help" gives the error about the threads. A repeated --threads or
// --seed replaces the earlier value.
CliRequest parseCommandLine(const QStringList& arguments)
{
    CliOptions options;
    QStringList numbers;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == "-h" || arg == "--help")
            return CliHelp{};
        // Tried before the check for unknown options, which would otherwise refuse these. An error
        // counts only when the option was recognized as one of them.
        if (const RaceDayOptionTaken raceDay = takeRaceDayOption(arguments, i, options.raceDay); raceDay.taken) {
            if (raceDay.error)
                return *raceDay.error;
            continue;
        }
        if (arg == "--version")
            return CliVersion{};
        if (arg == "--ready") {
            options.ready = true;
            continue;
        }
        if (arg == "--rest") {
            options.rest = true;
            continue;
        }
        if (arg == "--rest-choice") {
            const Reading<QString> value = takeValue(arguments, i);
            if (const UiError* failure = failureOf(value))
                return *failure;
            const Reading<std::int32_t> choice = toInteger(std::get<QString>(value));
            if (const UiError* failure = failureOf(choice))
                return *failure;
            // 1 and 9 pass, 0 and 10 are refused. The choices themselves are worked out only after
            // the search, so the number cannot be compared with them here.
            if (std::get<std::int32_t>(choice) < 1 || std::get<std::int32_t>(choice) > 9)
                return UiError(QStringLiteral("номер варианта должен быть от 1 до 9"));
            options.restChoice = std::get<std::int32_t>(choice);
            continue;
        }
        if (arg == "-o" || arg == "--output" || arg == "--pdf" || arg == "--threads" || arg == "--seed"
            || arg == "--improve") {
            // takeValue has to move i on to the value. Otherwise the 4 of "--threads 4" would be
            // collected as one of the four counts.
            const Reading<QString> value = takeValue(arguments, i);
            if (const UiError* failure = failureOf(value))
                return *failure;
            const QString& text = std::get<QString>(value);
            if (arg == "--threads") {
                const Reading<std::int32_t> threads = toInteger(text);
                if (const UiError* failure = failureOf(threads))
                    return *failure;
                if (std::get<std::int32_t>(threads) < 1 || std::get<std::int32_t>(threads) > 256)
                    return UiError(QStringLiteral("число потоков должно быть от 1 до 256"));
                options.threads = std::get<std::int32_t>(threads);
            } else if (arg == "--seed") {
                // A seed is an unsigned 64-bit number, so toInteger, which gives 32 bits, would
                // not do.
                const Reading<std::uint64_t> seed = parseSeed(text);
                if (const UiError* failure = failureOf(seed))
                    return *failure;
                options.seed = std::get<std::uint64_t>(seed);
            } else if (arg == "--improve") {
                const Reading<double> seconds =
                    parseSeconds(text, QStringLiteral("время улучшения должно быть от 0 до 86400 секунд"));
                if (const UiError* failure = failureOf(seconds))
                    return *failure;
                // 0 asks for no improvement, as leaving the option out does.
                if (std::get<double>(seconds) > 0)
                    options.improveSeconds = std::get<double>(seconds);
            } else {
                // Only the file options are left for this branch: --pdf, and -o with its long
                // form. An option added to the condition above needs a branch of its own, or its
                // value would become the report's path.
                const Reading<QString> path = parseFileName(text);
                if (const UiError* failure = failureOf(path))
                    return *failure;
                (arg == "--pdf" ? options.pdfPath : options.outputPath) = std::get<QString>(path);
            }
            continue;
        }
        // A dash before a digit does not make an option, so "-5" goes on to the counts and is
        // judged as a number, while "-x" is refused here. A lone "-" is collected too; the size is
        // tested first because it has no second character to look at.
        if (arg.startsWith('-') && arg.size() > 1 && !arg[1].isDigit())
            return UiError(QStringLiteral("неизвестный параметр %1").arg(arg));
        numbers.push_back(arg);
    }
    // Has to come before the conversions, which index the list from 0 to 3. Three counts or five
    // are refused alike.
    if (numbers.size() != 4)
        return UiError(QStringLiteral("нужны четыре числа: N M K T"));

    // The first bad number, in the order given, is the one named.
    const Reading<std::int32_t> peoples = toInteger(numbers[0]);
    const Reading<std::int32_t> cars = toInteger(numbers[1]);
    const Reading<std::int32_t> heats = toInteger(numbers[2]);
    // T is a floating-point number, unlike the other three, so it may have a fraction and may go
    // past the 32-bit range.
    const Reading<double> tries = toFloat(numbers[3], ScriptDecimalPoint);
    for (const UiError* failure : {failureOf(peoples), failureOf(cars), failureOf(heats), failureOf(tries)}) {
        if (failure)
            return *failure;
    }
    // The loop above returned on any failure, so each of the four readings holds a number here.
    options.params = tarvelon::makeParams(std::get<std::int32_t>(peoples), std::get<std::int32_t>(cars),
                                          std::get<std::int32_t>(heats), std::get<double>(tries));

    // Any count the table holds, past the window's list: a set whose fill never completes gets a built grid.
    auto refusal = tarvelon::checkParams(options.params);
    // The heat count is looked at only when the general check has passed, so the first refusal is
    // the one reported.
    if (!refusal)
        refusal = tarvelon::checkHeatCount(options.params);
    if (refusal)
        return uiErrorOf(*refusal);
    return options;
}
