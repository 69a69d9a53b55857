#pragma once

#include <QDateTime>

namespace vantrel {

// The one source of "now". Code never reads the wall clock directly, so tests
// can run hours of behaviour in microseconds on a virtual clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time (UTC-based QDateTime).
    virtual QDateTime now() const = 0;
    // Seconds since boot, paused while the machine sleeps.
    virtual double uptime() const = 0;
    // Seconds since boot, counting sleep as well.
    virtual double continuousTime() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    double uptime() const override;
    double continuousTime() const override;
};

// Seconds between 1970-01-01 and the 2001-01-01 reference date used by stored dates.
inline constexpr double kReferenceDateOffset = 978307200.0;

double toReferenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

// Open-ended pauses and snoozes end here: 4001-01-01, seconds since 2001.
inline constexpr double kDistantFutureSeconds = 63113904000.0;
QDateTime distantFuture();
bool isDistantFuture(const QDateTime& date);

} // namespace vantrel
