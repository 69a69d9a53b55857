#pragma once

#include <QString>
#include <functional>

namespace vantrel {

class Alerts;
class Clock;
class MainLoop;
class RunningApplications;

inline constexpr double kSingleInstanceDeadline = 5.0;
inline constexpr double kSingleInstanceStep = 0.05;

// What the single-instance rule needs, so it runs before the app object
// exists and in tests on virtual time.
struct SingleInstanceCheck {
    QString bundleIdentifier; // empty: no check
    RunningApplications* applications = nullptr;
    const Clock* clock = nullptr;
    // Runs the current run loop for about `seconds`, so quitting copies are noticed.
    std::function<void(double seconds)> runLoopFor;
    Alerts* alerts = nullptr;
    double deadline = kSingleInstanceDeadline; // seconds the other copies get to quit
};

// Asks every other copy of the app to quit and waits up to `deadline`
// seconds (five unless a test says otherwise) for them. True when this copy
// may start; false after telling the user that a previous copy is still running.
bool ensureSingleInstance(const SingleInstanceCheck& check);

// Runs Qt's event loop for `seconds`, timed by `loop` (a Qt-backed MainLoop).
void runMainLoopFor(MainLoop& loop, double seconds);

} // namespace vantrel
