#include "cli/racedayoptions.h"

#include "cli/clicommon.h"

RaceDayOptionTaken takeRaceDayOption(const QStringList& args, qsizetype& i, RaceDayOptions& into)
{
    const QString& arg = args[i];
    if (arg == "--order") {
        into.order = true;
        return {true, {}};
    }
    QString* path = arg == "--names" ? &into.namesPath
                  : arg == "--csv"   ? &into.csvPath
                  : arg == "--chart" ? &into.chartPath
                                     : nullptr;
    if (!path)
        return {};
    const tarvelon::Converted<QString> value = takeValue(args, i);
    if (value.failure())
        return {true, value.failure()->message()};
    const tarvelon::Converted<QString> name = parseFileName(*value.value());
    if (name.failure())
        return {true, name.failure()->message()};
    *path = *name.value();
    return {true, {}};
}

QString raceDayUsage()
{
    return QStringLiteral(
        "  --order             упорядочить заезды: меньше заездов подряд, больше отдыха между ними\n"
        "  --names ФАЙЛ        имена участников: UTF-8 или Windows-1251, строка i — участник i\n"
        "  --csv ФАЙЛ          записать таблицу заездов в CSV (UTF-8; имя, похожее на формулу,\n"
        "                      пишется как текст: '=...)\n"
        "  --chart ФАЙЛ.pdf    записать таблицу заездов и карточки участников в PDF\n");
}
