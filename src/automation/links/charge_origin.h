#pragma once

#include "tools/battery_care/battery_care.h"

#include <functional>

namespace vantrel {

// The battery services' "current origin", reached through the hooks they
// supply once they exist; unset hooks read as interactive and store nothing.
struct ChargeOriginAccess {
    std::function<ChargeOrigin()> current;
    std::function<void(ChargeOrigin)> setCurrent;
};

// Sets `origin` as the current one for its lifetime, but only when no other
// origin is in force; restores the earlier value afterwards.
class ChargeOriginScope {
public:
    ChargeOriginScope(const ChargeOriginAccess& access, ChargeOrigin origin) : m_access(access) {
        const ChargeOrigin now = m_access.current ? m_access.current() : ChargeOrigin::interactive;
        if (now == ChargeOrigin::interactive && m_access.setCurrent) {
            m_previous = now;
            m_set = true;
            m_access.setCurrent(origin);
        }
    }
    ~ChargeOriginScope() {
        if (m_set) m_access.setCurrent(m_previous);
    }
    ChargeOriginScope(const ChargeOriginScope&) = delete;
    ChargeOriginScope& operator=(const ChargeOriginScope&) = delete;

private:
    const ChargeOriginAccess& m_access;
    ChargeOrigin m_previous = ChargeOrigin::interactive;
    bool m_set = false;
};

} // namespace vantrel
