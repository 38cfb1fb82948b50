/*
 * Redraws a single text line in place. The position arrives in thousandths, and the share done,
 * the rate and the time left are worked out from it, the expected tries and the time since
 * construction. Each draw starts with a carriage return and no newline, so finish() has to end the
 * line.
 */
#include "cli/terminalprogress.h"

#include "base/clocktext.h"

#include <QString>

#include <algorithm>

namespace {
constexpr int BarWidth = 30;
}

TerminalProgress::TerminalProgress(std::FILE* out, double tries)
    : out_(out)
    , tries_(tries)
{
}

void TerminalProgress::setPosition(std::int32_t value)
{
    position_ = value;
    const double fraction = std::clamp(value / 1000.0, 0.0, 1.0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double made = fraction * tries_;
    const double rate = elapsed > 0 ? made / elapsed : 0.0;
    // 250 after 10 s gives 10 * 0.75 / 0.25 = 30 s; at 0 it shows 0 rather than divide by zero.
    const double left = fraction > 0 ? elapsed * (1.0 - fraction) / fraction : 0.0;

    const int filled = static_cast<int>(fraction * BarWidth);
    const QString bar = QString(filled, u'#') + QString(BarWidth - filled, u'.');
    const QString line = QStringLiteral("\r[%1] %2%  %3 таблиц/с  осталось %4 ")
                             .arg(bar)
                             .arg(fraction * 100.0, 5, 'f', 1)
                             .arg(static_cast<long long>(rate))
                             .arg(tarvelon::clockText(left));
    std::fputs(line.toUtf8().constData(), out_);
    std::fflush(out_);
    drawn_ = true;
}

void TerminalProgress::finish()
{
    if (drawn_)
        std::fputs("\n", out_);
    drawn_ = false;
}
