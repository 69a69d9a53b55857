#pragma once

#include "kit/base/main_loop.h"
#include "tools/battery_care/battery_care.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vantrel {

class PowerSources;
class ProcessRunner;
class Workspace;

// Ends an energy group the user chose to quit: apps are asked to quit, the
// roots of everything else get SIGTERM. Never a pid of 1 or less, and never
// this app's own process.
struct EnergyGroupQuitter {
    Workspace* workspace = nullptr;
    ProcessRunner* processes = nullptr;
    std::int64_t ownPid = 0;
    std::function<void(std::int32_t pid)> terminate; // SIGTERM; tests record it

    void quit(const EnergyGroup& group) const;
};

// Named holds that keep the Mac from idle sleep, each with an optional time limit.
class AwakeHolds {
public:
    AwakeHolds(PowerSources& power, MainLoop& loop) : m_power(power), m_loop(loop) {}
    ~AwakeHolds();
    void hold(const QString& key, const QString& reason, std::optional<double> minutes);
    void release(const QString& key);
    bool isHeld(const QString& key) const { return m_holds.contains(key); }
    bool hasTimer(const QString& key) const { return m_timers.contains(key); }

private:
    PowerSources& m_power;
    MainLoop& m_loop;
    std::map<QString, std::uint32_t> m_holds;
    std::map<QString, std::unique_ptr<ScopedTimer>> m_timers;
};

// Each battery alert fires once until its condition clears.
class BatteryNotifier {
public:
    using Post = std::function<void(const QString& key, const QString& title, const QString& body)>;
    explicit BatteryNotifier(Post post) : m_post(std::move(post)) {}
    void fire(const QString& key, const QString& title, const QString& body);
    void clear(const QString& key) { m_latched.erase(key); }

private:
    Post m_post;
    std::set<QString> m_latched;
};

} // namespace vantrel
