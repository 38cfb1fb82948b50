/*
 * Limits requests per client address with token buckets that refill without a timer: the level is
 * worked out from the time passed whenever a bucket is asked.
 */
#include "board/ratelimit.h"

#include <algorithm>

namespace tarvelon {

TokenBucket::TokenBucket(int perMinute)
    : perMs_(perMinute / 60'000.0), capacity_(perMinute), tokens_(perMinute)
{
}

double TokenBucket::level(qint64 nowMs) const
{
    if (!started_)
        return capacity_;
    // At 120 a minute perMs_ is 0.002, so 500 ms after being emptied a bucket holds 1 token; the
    // cap keeps an idle client from saving up more than one burst.
    return std::min(capacity_, tokens_ + static_cast<double>(nowMs - lastMs_) * perMs_);
}

bool TokenBucket::take(qint64 nowMs)
{
    tokens_ = level(nowMs);
    lastMs_ = nowMs;
    started_ = true;
    if (tokens_ < 1.0)
        return false;
    tokens_ -= 1.0;
    return true;
}

bool TokenBucket::fullAt(qint64 nowMs) const
{
    return level(nowMs) >= capacity_;
}

bool AddressRates::allow(const QHostAddress& address, qint64 nowMs)
{
    // Addresses whose bucket has filled up again are forgotten, so the table stays small.
    if (buckets_.size() > 1024) {
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = it->fullAt(nowMs) ? buckets_.erase(it) : std::next(it);
    }
    auto it = buckets_.find(address);
    if (it == buckets_.end())
        it = buckets_.insert(address, TokenBucket(perMinute_));
    return it->take(nowMs);
}

} // namespace tarvelon
