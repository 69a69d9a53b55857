#pragma once

// The words the app and the charge helper share about a charge change: who
// asked, what it amounts to, which right it needs, what unattended callers may
// do and why the helper refused. One definition for both programs.

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>

namespace vantrel {

// Who asked for a charge change; every case but `interactive` is unattended.
enum class ChargeOrigin : std::uint8_t { interactive, schedule, smartTopUp, cli, mcp, shortcuts, link, keepAwake };

// What a change amounts to.
enum class ChargeAction : std::uint8_t { setLimit, topUp, discharge, calibrate, chargeSettings, powerModes, lidAwake };

// The three rights an interactive change may need.
enum class ChargeRight : std::uint8_t { charge, system, admin };

// Why the helper refused a request.
enum class HelperError : std::uint8_t {
    handshakeRequired,
    incompatibleProtocol,
    tooLarge,
    malformed,
    invalidValue,
    unsupportedByHardware,
    notConsoleUser,
    authorizationRequired,
    authorizationUnavailable,
    notAllowedByPolicy,
    legacyHelperRunning,
    outdatedHelper,
    removing,
    storageUntrusted,
    failed,
};

inline constexpr std::array kChargeOrigins{ChargeOrigin::interactive, ChargeOrigin::schedule, ChargeOrigin::smartTopUp,
                                           ChargeOrigin::cli,         ChargeOrigin::mcp,      ChargeOrigin::shortcuts,
                                           ChargeOrigin::link,        ChargeOrigin::keepAwake};
inline constexpr std::array kChargeActions{ChargeAction::setLimit,       ChargeAction::topUp,      ChargeAction::discharge,
                                           ChargeAction::calibrate,      ChargeAction::chargeSettings,
                                           ChargeAction::powerModes,     ChargeAction::lidAwake};
inline constexpr std::array kChargeRights{ChargeRight::charge, ChargeRight::system, ChargeRight::admin};
inline constexpr int kHelperErrorCount = 15;

// The release bundle identifier, and the helper's service name formed from it.
QString chargeBundleIdentifier();
QString chargeServiceName(); // bundle identifier + ".ChargeHelper"

QString rawValue(ChargeOrigin origin);
QString rawValue(ChargeAction action);
QString rawValue(ChargeRight right); // the full right name
QString rawValue(HelperError error);
std::optional<ChargeOrigin> chargeOriginFromRaw(const QString& raw);
std::optional<ChargeAction> chargeActionFromRaw(const QString& raw);
std::optional<ChargeRight> chargeRightFromRaw(const QString& raw);
std::optional<HelperError> helperErrorFromRaw(const QString& raw);

// The label of an action wherever the app lists or logs it.
QString title(ChargeAction action);
// The text the app shows for a refusal.
QString message(HelperError error);
// The prompt of the administrator dialog for a right.
QString prompt(ChargeRight right);

using ChargeActions = std::set<ChargeAction>;

// Which changes each unattended origin may make; bounded by built-in ceilings.
struct AutomationPolicy {
    std::map<ChargeOrigin, ChargeActions> allowed;

    bool operator==(const AutomationPolicy&) const = default;

    // The most each unattended origin can ever be allowed.
    static const std::map<ChargeOrigin, ChargeActions>& ceilings();

    bool allows(ChargeOrigin origin, const ChargeActions& actions) const;
    bool isWithinCeilings() const;

    nlohmann::json toJson() const;
    // Strict: "allowed" required; an unknown origin or action fails the whole policy.
    static std::optional<AutomationPolicy> fromJson(const nlohmann::json& value);
};

} // namespace vantrel
