/*
 * Builds the Russian phrases about rest and meetings, with restChoiceText joining the other
 * phrases into one line and the noun's ending chosen from the last digits of each number.
 */
#include "base/resttext.h"

namespace tarvelon {

QString timesText(std::int64_t count)
{
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    // The last two digits overrule the last one: 104 ends in 4 and gets "раза", while 112 ends in
    // 2 but falls in 12 to 14 and gets "раз".
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    return QString::number(count) + (few ? QStringLiteral(" раза") : QStringLiteral(" раз"));
}

QString backToBackText(std::int64_t backToBack, bool restAsked, bool restImpossible)
{
    if (backToBack <= 0)
        return QStringLiteral("подряд не ездит никто");
    QString text = QStringLiteral("подряд ездят: ") + timesText(backToBack);
    // restImpossible counts only when restAsked is set; otherwise the count stands alone, with no
    // reason.
    if (restAsked)
        text += restImpossible ? QStringLiteral(" — без этого при этих числах не обойтись")
                               : QStringLiteral(" — порядка без этого не нашлось");
    return text;
}

QString twinsText(std::int64_t twinPairs)
{
    if (twinPairs <= 0)
        return {};
    // 21 pairs take "пары"; 11 and 111 take "пар".
    const bool one = twinPairs % 10 == 1 && twinPairs % 100 != 11;
    return QStringLiteral("у %1 %2 участников одни и те же заезды")
        .arg(twinPairs)
        .arg(one ? QStringLiteral("пары") : QStringLiteral("пар"));
}

QString meetingsRangeText(std::int32_t fewest, std::int32_t most)
{
    const bool one = most % 10 == 1 && most % 100 != 11;
    return QStringLiteral("пары встречаются от %1 до %2 %3")
        .arg(fewest)
        .arg(most)
        .arg(one ? QStringLiteral("раза") : QStringLiteral("раз"));
}

QString restChoiceText(const RestChoice& choice)
{
    // Passing false for restAsked keeps the reason out, since the score follows straight after the
    // count.
    QString text = backToBackText(choice.backToBack, false, false) + QStringLiteral(", оценка %1").arg(choice.score);
    if (choice.neverMeet > 0)
        text += QStringLiteral(", не встречаются пар: %1").arg(choice.neverMeet);
    text += QStringLiteral(", ") + meetingsRangeText(choice.fewestMeetings, choice.mostMeetings);
    if (choice.twinPairs > 0)
        text += QStringLiteral("; ") + twinsText(choice.twinPairs);
    return text;
}

} // namespace tarvelon
