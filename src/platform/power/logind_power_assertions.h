#pragma once

#include "platform/power/power_sources.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrel {

class DbusBus;

// Power assertions as the Linux desktop keeps them: an idle inhibitor lock
// of logind (what "idle", never "sleep", so a sleep the user asks for still
// happens) and, for the display, the session's ScreenSaver inhibition.
// A lock is a descriptor that ends with this process, so a killed process
// never leaves the machine awake. Other holders come from logind's list.
class LogindPowerAssertions {
public:
    // Either bus may be null: that half is then unavailable.
    LogindPowerAssertions(std::shared_ptr<DbusBus> systemBus, std::shared_ptr<DbusBus> sessionBus);
    ~LogindPowerAssertions(); // releases whatever is still held

    std::optional<std::uint32_t> create(const QString& type, int level, const QString& name);
    bool release(std::uint32_t id);
    std::optional<std::vector<PowerAssertionRecord>> list() const;

private:
    struct Held {
        QString type;
        QString name;
        int fd = -1;
        std::optional<std::uint32_t> cookie;
        bool isOn = true;
    };
    void let(Held& held);

    std::shared_ptr<DbusBus> m_system;
    std::shared_ptr<DbusBus> m_session;
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, Held> m_held;
    std::uint32_t m_next = 1;
};

} // namespace vantrel
