#include "kit/base/clock.h"

#include <time.h>

namespace vantrel {

namespace {
double readClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
} // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }
double SystemClock::uptime() const { return readClock(CLOCK_MONOTONIC); }
double SystemClock::continuousTime() const { return readClock(CLOCK_BOOTTIME); }

double toReferenceSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
}

QDateTime fromReferenceSeconds(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + kReferenceDateOffset) * 1000.0 + (seconds >= 0 ? 0.5 : -0.5)),
                                          Qt::UTC);
}

QDateTime distantFuture() { return fromReferenceSeconds(kDistantFutureSeconds); }

bool isDistantFuture(const QDateTime& date) { return toReferenceSeconds(date) >= kDistantFutureSeconds; }

} // namespace vantrel
