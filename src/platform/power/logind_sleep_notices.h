#pragma once

#include "platform/power/power_sources.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vantrel {

class DbusBus;

// The machine's sleep and wake as logind tells them (PrepareForSleep). While
// someone listens, a "delay" lock on sleep is held so that the handlers run
// before the machine sleeps; it is let go once they have, and taken again on
// waking. Main thread only.
class LogindSleepNotices final : public QObject {
    Q_OBJECT
public:
    explicit LogindSleepNotices(std::shared_ptr<DbusBus> systemBus, QObject* parent = nullptr);
    ~LogindSleepNotices() override;
    // False when the bus refused the match (or there is no bus).
    bool isSubscribed() const { return m_subscribed; }

    std::uint64_t add(std::function<void(SystemPowerEvent)> handler);
    void remove(std::uint64_t id);
    // Whether the delay lock is held now.
    bool holdsDelay() const { return m_delay >= 0; }

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    void takeDelay();
    void letDelayGo();
    void tell(SystemPowerEvent event);

    std::shared_ptr<DbusBus> m_bus;
    bool m_subscribed = false;
    int m_delay = -1;
    std::map<std::uint64_t, std::function<void(SystemPowerEvent)>> m_handlers;
    std::uint64_t m_next = 1;
};

} // namespace vantrel
