#pragma once

#include <QHash>
#include <QHostAddress>

namespace tarvelon {

// Up to `perMinute` requests at once, refilled evenly at `perMinute` a
// minute: a page's first load comes in a burst, its polling evenly.
class TokenBucket {
public:
    explicit TokenBucket(int perMinute);
    // Takes one request at `nowMs` (a steady clock), if there is room.
    bool take(qint64 nowMs);
    // Full again: nothing to remember about its client.
    bool fullAt(qint64 nowMs) const;

private:
    double level(qint64 nowMs) const;

    double perMs_;
    double capacity_;
    double tokens_;
    qint64 lastMs_ = 0;
    bool started_ = false;
};

// A bucket for each client address.
class AddressRates {
public:
    explicit AddressRates(int perMinute) : perMinute_(perMinute) {}
    bool allow(const QHostAddress& address, qint64 nowMs);
    int remembered() const { return static_cast<int>(buckets_.size()); }

private:
    int perMinute_;
    QHash<QHostAddress, TokenBucket> buckets_;
};

} // namespace tarvelon
