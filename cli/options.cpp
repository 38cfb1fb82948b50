#include "cli/options.h"

#include "base/numbertexts.h"
#include "base/uierror.h"

using namespace tarvelon;

namespace {

// Option values are plain decimal: scripts should not depend on the locale.
constexpr QChar ScriptDecimalPoint = u'.';

std::optional<QString> takeValue(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        return std::nullopt;
    return args[++i];
}

} // namespace

QString cliUsage()
{
    return QStringLiteral(
        "Использование: tarvelon-cli N M K T [-o ФАЙЛ] [--pdf ФАЙЛ] [--threads J] [--seed S] [--improve СЕКУНДЫ]\n"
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
        "  -h, --help          эта справка\n"
        "  --version           версия программы\n"
        "\n"
        "K не больше 1000, и K × M должно делиться на N. T не меньше 1, дробная часть\n"
        "пишется через точку.\n"
        "Ctrl-C останавливает перебор и записывает лучшую таблицу из найденных.\n"
        "Код возврата: 0 — отчет записан, 1 — отчет не записан, 2 — неверные параметры.\n");
}

QString cliVersion()
{
    return QStringLiteral("tarvelon-cli " TARVELON_VERSION "\n");
}

CliRequest parseCommandLine(const QStringList& arguments)
{
    CliOptions options;
    QStringList numbers;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == "-h" || arg == "--help")
            return CliHelp{};
        if (arg == "--version")
            return CliVersion{};
        if (arg == "-o" || arg == "--output" || arg == "--pdf" || arg == "--threads" || arg == "--seed"
            || arg == "--improve") {
            const auto value = takeValue(arguments, i);
            if (!value)
                return CliError{QStringLiteral("после %1 нужно значение").arg(arg)};
            if (arg == "--threads") {
                const Converted<std::int32_t> converted = toInteger(*value);
                if (converted.failure())
                    return CliError{converted.failure()->message()};
                const std::int32_t threads = *converted.value();
                if (threads < 1 || threads > 256)
                    return CliError{QStringLiteral("число потоков должно быть от 1 до 256")};
                options.threads = threads;
            } else if (arg == "--seed") {
                bool ok = false;
                const qulonglong seed = value->toULongLong(&ok);
                if (!ok)
                    return CliError{QStringLiteral("'%1' не годится как начальное число").arg(*value)};
                options.seed = seed;
            } else if (arg == "--improve") {
                const Converted<double> converted = toFloat(*value, ScriptDecimalPoint);
                if (converted.failure())
                    return CliError{converted.failure()->message()};
                const double seconds = *converted.value();
                if (!(seconds >= 0 && seconds <= 86400))
                    return CliError{QStringLiteral("время улучшения должно быть от 0 до 86400 секунд")};
                // 0 asks for no improvement, as leaving the option out does.
                if (seconds > 0)
                    options.improveSeconds = seconds;
            } else {
                if (value->isEmpty())
                    return CliError{QStringLiteral("пустое имя файла")};
                (arg == "--pdf" ? options.pdfPath : options.outputPath) = *value;
            }
            continue;
        }
        if (arg.startsWith('-') && arg.size() > 1 && !arg[1].isDigit())
            return CliError{QStringLiteral("неизвестный параметр %1").arg(arg)};
        numbers.push_back(arg);
    }
    if (numbers.size() != 4)
        return CliError{QStringLiteral("нужны четыре числа: N M K T")};

    // The first bad number, in the order given, is the one named.
    const Converted<std::int32_t> peoples = toInteger(numbers[0]);
    const Converted<std::int32_t> cars = toInteger(numbers[1]);
    const Converted<std::int32_t> heats = toInteger(numbers[2]);
    const Converted<double> tries = toFloat(numbers[3], ScriptDecimalPoint);
    for (const auto* failure : {&peoples.failure(), &cars.failure(), &heats.failure(), &tries.failure()}) {
        if (*failure)
            return CliError{(*failure)->message()};
    }
    options.params = tarvelon::makeParams(*peoples.value(), *cars.value(), *heats.value(), *tries.value());

    // Any count the table holds, past the window's list: a set whose fill never completes gets a built grid.
    auto refusal = tarvelon::checkParams(options.params);
    if (!refusal)
        refusal = tarvelon::checkHeatCount(options.params);
    if (refusal)
        return CliError{QString::fromStdString(refusal->message)};
    return options;
}
