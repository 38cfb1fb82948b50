/*
 * Builds the Russian status sentences from plain numbers and result structs, keeping no state. The
 * public functions put together shared pieces: the score sentence, the rest sentence and the
 * remark on the best possible score. Throughout, a lower score is better, and a score at or below
 * the lower bound counts as the best possible. Pieces are joined with single spaces, so a sentence
 * that may be left out has to bring its own space along with it.
 */
#include "gui/statustext.h"

#include "base/resttext.h"

#include <algorithm>
#include <cmath>

namespace tarvelon {
namespace {

// Counts of grids come as doubles. The 'f' format with no decimals writes 10000000 in full, where
// the default format would turn to an exponent.
QString countText(double count)
{
    return QString::number(count, 'f', 0);
}

// "из 21 таблицы" but "из 11 таблиц" and "из 5 таблиц".
QString ofTables(double count)
{
    const auto whole = static_cast<long long>(count);
    // The last digit decides, except that numbers ending in 11 take the plural: 121 gives 21 for
    // the second test and is singular, 111 gives 11 and is not.
    const bool singular = whole % 10 == 1 && whole % 100 != 11;
    return countText(count) + (singular ? QStringLiteral(" таблицы") : QStringLiteral(" таблиц"));
}

QString scoreText(const MeetingTotals& totals, std::int64_t lowerBound)
{
    return QStringLiteral("Оценка %1: повторов %2, пропусков %3. Лучшая возможная — %4.")
        .arg(totals.score())
        .arg(totals.repeats)
        .arg(totals.misses)
        .arg(lowerBound);
}

} // namespace

QString secondsText(double seconds)
{
    seconds = std::max(seconds, 0.0);
    // From 9.95 on, one decimal would round up to "10,0". Such times are shown whole instead: 9.94
    // gives "9,9", 9.96 gives "10".
    if (seconds >= 9.95)
        return QString::number(std::llround(seconds));
    return QString::number(seconds, 'f', 1).replace(u'.', u',');
}

QString runStatusText(const RunSummary& run)
{
    QString text;
    if (run.stopped)
        text = QStringLiteral("Остановлено: лучшая из %1. ").arg(ofTables(run.grids));
    text += scoreText(run.totals, run.lowerBound);
    // A stopped run has named its count of grids at the start already, and a run with 0 grids made
    // none to report.
    if (!run.stopped && run.grids > 0)
        text += QStringLiteral(" Таблиц: %1 за %2 с.").arg(countText(run.grids), secondsText(run.seconds));
    // At the bound there is nothing left to gain, so neither hint is given. Above it, a run that
    // can be driven with rest gets the hint that keeps the rest.
    if (run.totals.score() > run.lowerBound && run.restful)
        text += QStringLiteral(" ") + QString::fromUtf8(RestfulImproveHint);
    else if (run.totals.score() > run.lowerBound)
        text += QStringLiteral(" Снизить оценку: ") + QString::fromUtf8(ImproveHint);
    return text;
}

QString openedStatusText(const QString& fileName, std::int32_t racedHeats, const RunSummary& meeting)
{
    // The name goes into a string of its own before the other numbers are added, so a "%1" within
    // a file name is not taken for a place to fill.
    QString text = QStringLiteral("Открыт «%1». ").arg(fileName);
    if (racedHeats > 0)
        text += QStringLiteral("Проведено заездов: %1. ").arg(racedHeats);
    return text + runStatusText(meeting);
}

QString stoppedEmptyStatusText()
{
    return QStringLiteral("Остановлено до первой готовой таблицы: отчет прежний.");
}

// Tells three cases apart, here with a bound of 20. From 30 to 24 is an improvement, followed by
// the bound. From 20 to 20 gives only the sentence that the best is reached, since failing to
// improve it is no failure. From 24 to 24 says that no improvement was found.
QString improvedStatusText(std::int64_t from, std::int64_t to, std::int64_t lowerBound)
{
    const QString bound = to <= lowerBound ? QStringLiteral("Лучшая возможная оценка достигнута.")
                                           : QStringLiteral("Лучшая возможная — %1.").arg(lowerBound);
    if (to < from)
        return QStringLiteral("Улучшено с %1 до %2. ").arg(from).arg(to) + bound;
    if (to <= lowerBound)
        return bound;
    return QStringLiteral("Улучшить не удалось: оценка %1. ").arg(to) + bound;
}

namespace {

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}


} // namespace

QString improvedStatusText(const ImproveResult& improved, bool restAsked)
{
    const QString rest = capitalized(backToBackText(improved.backToBack, restAsked, improved.restImpossible)) + u'.';
    // The score cannot tell how evenly pairs meet, and rest may pay in
    // evenness: with rest the status says how evenly, and names twins.
    QString evenness;
    if (restAsked) {
        evenness = u' ' + capitalized(meetingsRangeText(improved.fewestMeetings, improved.mostMeetings)) + u'.';
        if (improved.twinPairs > 0)
            evenness += u' ' + capitalized(twinsText(improved.twinPairs)) + u'.';
    }
    // Has to come before the common ending: improvedStatusText for two scores would call a raised
    // score a failed improvement, though the rest asked for was gained by it.
    if (improved.bestScore > improved.startScore) {
        // Only rest can raise the score.
        return QStringLiteral("Отдых между заездами стоил оценки: была %1, стала %2. Лучшая возможная — %3. ")
                   .arg(improved.startScore)
                   .arg(improved.bestScore)
                   .arg(improved.lowerBound) +
               rest + evenness;
    }
    return improvedStatusText(improved.startScore, improved.bestScore, improved.lowerBound) + u' ' + rest + evenness;
}

QString restChoiceStatusText(const std::vector<RestChoice>& choices, std::size_t taken, std::int64_t lowerBound)
{
    // Also covers an empty list, so front() and back() below have an element to return.
    if (taken >= choices.size())
        return {};
    const RestChoice& chosen = choices[taken];
    QString text = QStringLiteral("Взят вариант %1 из %2: ").arg(taken + 1).arg(choices.size()) +
                   restChoiceText(chosen) + u'.';
    // A score at the bound is not called the best while another choice leaves fewer pairs that
    // never meet. With score and bound both 20, but 3 such pairs here and none in another choice,
    // only the bound is named.
    const bool othersMeetMore = std::any_of(choices.begin(), choices.end(),
                                            [&](const RestChoice& other) { return other.neverMeet < chosen.neverMeet; });
    if (chosen.score <= lowerBound && !othersMeetMore)
        text += QStringLiteral(" Лучшая возможная оценка достигнута.");
    else
        text += QStringLiteral(" Лучшая возможная — %1.").arg(lowerBound);
    // How the pairs that never meet would differ in another choice.
    const auto meetingsIn = [&](const RestChoice& other) {
        // Empty when both choices leave equally many pairs apart, so the sentence then ends at the
        // score.
        if (other.neverMeet == chosen.neverMeet)
            return QString();
        return other.neverMeet == 0 ? QStringLiteral(", и встретились бы все пары")
                                    : QStringLiteral(", а не встречались бы пар: %1").arg(other.neverMeet);
    };
    // The list is read as running from most rest at the front to lowest score at the back; another
    // order would make both comparisons wrong. With 0, 8 and 23 heats driven in a row and scores
    // 26, 20 and 18, taking the middle one adds both sentences: 26 without driving in a row, 18
    // with more of it.
    const RestChoice& restful = choices.front();
    if (chosen.backToBack > restful.backToBack)
        text += QStringLiteral(" Отдых отдан за оценку: без езды подряд она была бы %1").arg(restful.score) +
                meetingsIn(restful) + u'.';
    const RestChoice& best = choices.back();
    if (chosen.score > best.score)
        text += QStringLiteral(" Отдых стоил оценки: с ездой подряд она была бы %1").arg(best.score) + meetingsIn(best) +
                u'.';
    return text;
}

QString pdfSavedStatusText(SavedPdf what, const QString& fileName)
{
    const QString text = what == SavedPdf::Report ? QStringLiteral("Отчет сохранен в PDF «%1».")
                                                  : QStringLiteral("Таблица заездов сохранена в PDF «%1».");
    return text.arg(fileName);
}

namespace {

QString replannedText(std::int64_t score, std::int64_t lowerBound, bool stopped, const QString& rest)
{
    QString text = stopped ? QStringLiteral("Остановлено. ") : QString();
    text += QStringLiteral("Состав изменен. Оценка всей встречи %1. ").arg(score);
    // At the bound the text ends with the rest sentence, if there is one, and the hint is dropped.
    // Above the bound the rest sentence stands between the bound and the hint.
    if (score <= lowerBound)
        return text + QStringLiteral("Лучшая возможная оценка достигнута.") + (rest.isEmpty() ? QString() : u' ' + rest);
    return text + QStringLiteral("Лучшая возможная — %1. ").arg(lowerBound) + (rest.isEmpty() ? QString() : rest + u' ') +
           QStringLiteral("Снизить оценку: ") + QString::fromUtf8(ImproveHint);
}

} // namespace

QString replannedStatusText(std::int64_t score, std::int64_t lowerBound, bool stopped)
{
    return replannedText(score, lowerBound, stopped, {});
}

// The rest wording is asked for with true regardless of any setting, as the text always reports on
// rest.
QString orderedStatusText(bool changed, std::int64_t backToBack, bool restImpossible)
{
    QString rest = backToBackText(backToBack, true, restImpossible);
    rest[0] = rest[0].toUpper();
    return (changed ? QStringLiteral("Заезды упорядочены. ") : QStringLiteral("Порядок уже лучший из найденных. ")) +
           rest + u'.';
}

QString replannedStatusText(const ReplanResult& replanned, bool restAsked)
{
    // Stays empty when rest was not asked for; replannedText then leaves out the sentence together
    // with its space.
    QString rest;
    if (restAsked) {
        rest = backToBackText(replanned.backToBack, true, replanned.restImpossible) + u'.';
        rest[0] = rest[0].toUpper();
    }
    return replannedText(replanned.bestScore, replanned.lowerBound, replanned.stopped, rest);
}

} // namespace tarvelon
