#include "shared/charge/charge_vocabulary.h"

#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

const char* const kOriginNames[] = {"interactive", "schedule", "smartTopUp", "cli",
                                    "mcp",         "shortcuts", "link",      "keepAwake"};
const char* const kActionNames[] = {"setLimit",       "topUp",      "discharge", "calibrate",
                                    "chargeSettings", "powerModes", "lidAwake"};
const char* const kRightSuffixes[] = {".charge", ".system", ".admin"};
const char* const kErrorNames[] = {"handshakeRequired",     "incompatibleProtocol",     "tooLarge",
                                   "malformed",             "invalidValue",             "unsupportedByHardware",
                                   "notConsoleUser",        "authorizationRequired",    "authorizationUnavailable",
                                   "notAllowedByPolicy",    "legacyHelperRunning",      "outdatedHelper",
                                   "removing",              "storageUntrusted",         "failed"};

template <class E, std::size_t N>
std::optional<E> fromNames(const char* const (&names)[N], const QString& raw) {
    for (std::size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(names[i])) return static_cast<E>(i);
    return std::nullopt;
}

bool contains(const ChargeActions& outer, const ChargeActions& inner) {
    for (ChargeAction a : inner)
        if (!outer.contains(a)) return false;
    return true;
}

} // namespace

QString chargeBundleIdentifier() { return QStringLiteral(VANTREL_BUNDLE_ID); }
QString chargeServiceName() { return chargeBundleIdentifier() + QStringLiteral(".ChargeHelper"); }

QString rawValue(ChargeOrigin origin) { return QLatin1String(kOriginNames[static_cast<int>(origin)]); }
QString rawValue(ChargeAction action) { return QLatin1String(kActionNames[static_cast<int>(action)]); }
QString rawValue(ChargeRight right) { return chargeServiceName() + QLatin1String(kRightSuffixes[static_cast<int>(right)]); }
QString rawValue(HelperError error) { return QLatin1String(kErrorNames[static_cast<int>(error)]); }

std::optional<ChargeOrigin> chargeOriginFromRaw(const QString& raw) { return fromNames<ChargeOrigin>(kOriginNames, raw); }
std::optional<ChargeAction> chargeActionFromRaw(const QString& raw) { return fromNames<ChargeAction>(kActionNames, raw); }
std::optional<HelperError> helperErrorFromRaw(const QString& raw) { return fromNames<HelperError>(kErrorNames, raw); }
std::optional<ChargeRight> chargeRightFromRaw(const QString& raw) {
    for (ChargeRight r : kChargeRights)
        if (raw == rawValue(r)) return r;
    return std::nullopt;
}

QString title(ChargeAction action) {
    switch (action) {
    case ChargeAction::setLimit: return QStringLiteral("Change the limit");
    case ChargeAction::topUp: return QStringLiteral("Top up");
    case ChargeAction::discharge: return QStringLiteral("Run down");
    case ChargeAction::calibrate: return QStringLiteral("Calibrate");
    case ChargeAction::chargeSettings: return QStringLiteral("Other charging settings");
    case ChargeAction::powerModes: return QStringLiteral("Low Power Mode");
    case ChargeAction::lidAwake: return QStringLiteral("Keep running with the lid closed");
    }
    return {};
}

QString message(HelperError error) {
    switch (error) {
    case HelperError::handshakeRequired:
    case HelperError::incompatibleProtocol:
        return QStringLiteral("This copy of Vantrel and its charging helper don't match. Remove the helper, then install it again.");
    case HelperError::tooLarge:
    case HelperError::malformed: return QStringLiteral("The charging helper couldn't read the request.");
    case HelperError::invalidValue: return QStringLiteral("That setting is outside what the charging helper allows.");
    case HelperError::unsupportedByHardware: return QStringLiteral("This Mac doesn't have that control.");
    case HelperError::notConsoleUser: return QStringLiteral("Only the person using this Mac right now can change charging.");
    case HelperError::authorizationRequired: return QStringLiteral("This change needs an administrator's approval.");
    case HelperError::authorizationUnavailable:
        return QStringLiteral("The charging helper couldn't set up its approvals. Remove it, then install it again.");
    case HelperError::notAllowedByPolicy:
        return QStringLiteral("An administrator hasn't allowed this to change charging unattended.");
    case HelperError::legacyHelperRunning:
        return QStringLiteral("The old charging helper is still running. Restart your Mac to finish removing it.");
    case HelperError::outdatedHelper: return QStringLiteral("The charging helper is older than one already used on this Mac.");
    case HelperError::removing: return QStringLiteral("The charging helper is being removed.");
    case HelperError::storageUntrusted:
        return QStringLiteral("The charging helper's folder (/Library/Application Support/Vantrel) isn't owned by root or can be "
                              "changed by others, so it changes nothing. An administrator needs to fix or delete that folder.");
    case HelperError::failed: return QStringLiteral("macOS didn't accept the change.");
    }
    return {};
}

QString prompt(ChargeRight right) {
    switch (right) {
    case ChargeRight::charge: return QStringLiteral("Vantrel wants to change how your battery charges.");
    case ChargeRight::system: return QStringLiteral("Vantrel wants to change your Mac's power settings.");
    case ChargeRight::admin: return QStringLiteral("Vantrel wants to change what Battery Care's helper is allowed to do.");
    }
    return {};
}

const std::map<ChargeOrigin, ChargeActions>& AutomationPolicy::ceilings() {
    using A = ChargeAction;
    static const std::map<ChargeOrigin, ChargeActions> table = {
        {ChargeOrigin::schedule, {A::setLimit, A::topUp, A::calibrate, A::powerModes}},
        {ChargeOrigin::smartTopUp, {A::topUp}},
        {ChargeOrigin::cli, {A::setLimit, A::topUp, A::discharge, A::calibrate}},
        {ChargeOrigin::mcp, {A::setLimit, A::topUp}},
        {ChargeOrigin::shortcuts, {A::setLimit, A::topUp, A::discharge}},
        {ChargeOrigin::link, {A::setLimit, A::topUp, A::discharge, A::calibrate}},
        {ChargeOrigin::keepAwake, {A::lidAwake}},
    };
    return table;
}

bool AutomationPolicy::allows(ChargeOrigin origin, const ChargeActions& actions) const {
    if (origin == ChargeOrigin::interactive || actions.empty()) return false;
    const auto entry = allowed.find(origin);
    if (entry == allowed.end() || !contains(entry->second, actions)) return false;
    const auto ceiling = ceilings().find(origin);
    return ceiling != ceilings().end() && contains(ceiling->second, actions);
}

bool AutomationPolicy::isWithinCeilings() const {
    static const ChargeActions none;
    for (const auto& [origin, actions] : allowed) {
        const auto ceiling = ceilings().find(origin);
        if (!contains(ceiling == ceilings().end() ? none : ceiling->second, actions)) return false;
    }
    return true;
}

nlohmann::json AutomationPolicy::toJson() const {
    nlohmann::json map = nlohmann::json::object();
    for (const auto& [origin, actions] : allowed) {
        nlohmann::json list = nlohmann::json::array();
        for (ChargeAction a : actions) list.push_back(rawValue(a).toStdString());
        map[rawValue(origin).toStdString()] = std::move(list);
    }
    return nlohmann::json{{"allowed", std::move(map)}};
}

std::optional<AutomationPolicy> AutomationPolicy::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find("allowed");
    if (it == value.end() || !it->is_object()) return std::nullopt;
    AutomationPolicy policy;
    for (const auto& [key, list] : it->items()) {
        const auto origin = chargeOriginFromRaw(QString::fromStdString(key));
        if (!origin || !list.is_array()) return std::nullopt;
        ChargeActions actions;
        for (const auto& item : list) {
            if (!item.is_string()) return std::nullopt;
            const auto action = chargeActionFromRaw(QString::fromStdString(item.get<std::string>()));
            if (!action) return std::nullopt;
            actions.insert(*action);
        }
        policy.allowed[*origin] = std::move(actions);
    }
    return policy;
}

} // namespace vantrel
