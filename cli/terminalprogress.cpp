#include "cli/terminalprogress.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {
constexpr int BarWidth = 30;
}

QString formatDuration(double seconds)
{
    const auto total = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
    const long long h = total / 3600;
    const long long m = total / 60 % 60;
    const long long s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar('0'));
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
    const double left = fraction > 0 ? elapsed * (1.0 - fraction) / fraction : 0.0;

    const int filled = static_cast<int>(fraction * BarWidth);
    const QString bar = QString(filled, u'#') + QString(BarWidth - filled, u'.');
    const QString line = QStringLiteral("\r[%1] %2%  %3 таблиц/с  осталось %4 ")
                             .arg(bar)
                             .arg(fraction * 100.0, 5, 'f', 1)
                             .arg(static_cast<long long>(rate))
                             .arg(formatDuration(left));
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
