#pragma once

#include "shared/charge/charge_vocabulary.h"

#include <QByteArray>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

class ChargeAuthority;

// The helper's three rights in the rights database: defined, repaired,
// checked against a request's form without asking anybody, and removed.
class HelperRights {
public:
    enum class Outcome { authorized, denied, definitionWrong };
    using Logger = std::function<void(const QString& category, const QString& line)>;

    HelperRights(ChargeAuthority& authority, Logger log) : m_authority(authority), m_log(std::move(log)) {}

    static nlohmann::json definitionFor(ChargeRight right);
    static bool isCurrent(const std::optional<nlohmann::json>& definition, ChargeRight right);

    bool install(bool redefine);
    bool isCurrent(ChargeRight right) const;
    Outcome authorize(const std::optional<QByteArray>& form, ChargeRight right, std::int64_t peerPid, std::uint32_t peerUid);
    void removeAll();

private:
    ChargeAuthority& m_authority;
    Logger m_log;
};

} // namespace vantrel
