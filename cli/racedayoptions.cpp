/*
 * Recognises the options shared by commands that produce race-day files, and lists the files those
 * options name. A parser offers each argument to takeRaceDayOption, which stores its value in
 * RaceDayOptions, returns a refusal, or leaves the argument to the caller. raceDayInputs and
 * raceDayOutputs later turn the same struct into pairs of option and path for the file checks.
 */
#include "cli/racedayoptions.h"

#include "cli/clicommon.h"

RaceDayOptionTaken takeRaceDayOption(const QStringList& args, qsizetype& i, RaceDayOptions& into)
{
    // Bound to the element before the index can move, so it still names the option after a value
    // has been taken.
    const QString& arg = args[i];
    if (arg == "--order") {
        into.order = true;
        return {true, {}};
    }
    if (arg == "--title") {
        const tarvelon::Reading<QString> value = takeValue(args, i);
        // A refused value still counts as taken, so the caller reports this error and does not go
        // on to call the option unknown.
        if (const tarvelon::UiError* failure = tarvelon::failureOf(value))
            return {true, *failure};
        into.title = std::get<QString>(value);
        return {true, {}};
    }
    if (arg == "--csv-separator") {
        const tarvelon::Reading<QString> value = takeValue(args, i);
        if (const tarvelon::UiError* failure = tarvelon::failureOf(value))
            return {true, *failure};
        const tarvelon::Reading<char> separator = parseCsvSeparator(std::get<QString>(value));
        if (const tarvelon::UiError* failure = tarvelon::failureOf(separator))
            return {true, *failure};
        into.csvSeparator = std::get<char>(separator);
        return {true, {}};
    }
    // The file options differ only in the field they fill, so a pointer picks the field and the
    // steps below are shared; null means the argument is not one of these options.
    QString* path = arg == "--names" ? &into.namesPath
                  : arg == "--csv"   ? &into.csvPath
                  : arg == "--chart" ? &into.chartPath
                  : arg == "-m" || arg == "--meeting" ? &into.meetingPath
                                     : nullptr;
    if (!path)
        return {};
    const tarvelon::Reading<QString> value = takeValue(args, i);
    if (const tarvelon::UiError* failure = tarvelon::failureOf(value))
        return {true, *failure};
    const tarvelon::Reading<QString> name = parseFileName(std::get<QString>(value));
    if (const tarvelon::UiError* failure = tarvelon::failureOf(name))
        return {true, *failure};
    *path = std::get<QString>(name);
    return {true, {}};
}

QString raceDayUsage()
{
    return QStringLiteral(
        "  --order             упорядочить заезды: меньше заездов подряд, больше отдыха между ними\n"
        "  --names ФАЙЛ        имена участников: UTF-8 или Windows-1251, строка i — участник i\n"
        "  --csv ФАЙЛ          записать таблицу заездов в CSV (UTF-8; имя, похожее на формулу,\n"
        "                      пишется как текст: '=...)\n"
        "  --csv-separator ';' разделять поля CSV точкой с запятой: так файл открывается\n"
        "                      по столбцам в таблицах, настроенных на русский язык\n"
        "  --chart ФАЙЛ.pdf    записать таблицу заездов и карточки участников в PDF\n"
        "  --title ТЕКСТ       название встречи в заголовке страниц таблицы заездов и PDF\n"
        "  -m, --meeting ФАЙЛ  записать файл встречи (.tarvelon): заезды, проведенные заезды,\n"
        "                      имена и изменения состава; его читают --replan и --from-report\n");
}

std::vector<NamedFile> raceDayInputs(const RaceDayOptions& options)
{
    return {{QStringLiteral("--names"), options.namesPath}};
}

std::vector<NamedFile> raceDayOutputs(const RaceDayOptions& options)
{
    // A path given with -m is listed under the long name. Unset paths stay in the list as empty
    // entries.
    return {{QStringLiteral("--csv"), options.csvPath},
            {QStringLiteral("--chart"), options.chartPath},
            {QStringLiteral("--meeting"), options.meetingPath}};
}
