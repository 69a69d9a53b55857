#include "helper/helper_rights.h"

#include "platform/charge/charge_system.h"

#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

namespace {
std::vector<std::string> rulesOf(ChargeRight right) {
    switch (right) {
    case ChargeRight::charge: return {"is-admin", "authenticate-admin-30"};
    case ChargeRight::system: return {"authenticate-admin-30"};
    case ChargeRight::admin: return {"authenticate-admin-nonshared"};
    }
    return {};
}
} // namespace

Json HelperRights::definitionFor(ChargeRight right) {
    return Json{{"class", "rule"},
                {"rule", rulesOf(right)},
                {"k-of-n", 1},
                {"comment", "Used by Vantrel's charging helper, which manages it and puts back any change."}};
}

bool HelperRights::isCurrent(const std::optional<Json>& d, ChargeRight right) {
    if (!d || !d->is_object() || d->empty()) return false;
    if (d->value("class", Json()) != "rule") return false;
    const auto rule = d->find("rule");
    if (rule == d->end() || !rule->is_array() || *rule != Json(rulesOf(right))) return false;
    const auto k = d->find("k-of-n");
    const bool kIsOne = k != d->end() && k->is_number_integer() && k->get<std::int64_t>() == 1;
    if (rulesOf(right).size() >= 2 ? !kIsOne : (k != d->end() && !kIsOne)) return false;
    for (const char* banned : {"k", "allow-root", "authenticate-user", "group", "session-owner", "shared", "timeout", "entitled", "mechanisms"})
        if (d->contains(banned)) return false;
    return true;
}

bool HelperRights::isCurrent(ChargeRight right) const { return isCurrent(m_authority.definition(rawValue(right)), right); }

bool HelperRights::install(bool redefine) {
    bool allCurrent = true;
    for (ChargeRight right : kChargeRights) {
        if (!redefine && isCurrent(right)) continue;
        const bool set = m_authority.setDefinition(rawValue(right), definitionFor(right), prompt(right));
        if (set && isCurrent(right)) continue;
        if (m_log) m_log("authorization", QStringLiteral("Couldn't set up %1: %2").arg(rawValue(right)).arg(set ? 0 : -60005));
        allCurrent = false;
    }
    return allCurrent;
}

HelperRights::Outcome HelperRights::authorize(const std::optional<QByteArray>& form, ChargeRight right, std::int64_t peerPid,
                                              std::uint32_t peerUid) {
    if (!form || form->size() != 32) return Outcome::denied;
    if (!isCurrent(right)) {
        install(false);
        return Outcome::definitionWrong;
    }
    return m_authority.holds(*form, rawValue(right), peerPid, peerUid) ? Outcome::authorized : Outcome::denied;
}

void HelperRights::removeAll() {
    for (ChargeRight right : kChargeRights)
        if (m_authority.definition(rawValue(right))) m_authority.removeDefinition(rawValue(right));
}

} // namespace vantrel
