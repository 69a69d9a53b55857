#include "automation/consent/agent_access_settings.h"

#include "kit/base/json.h"

namespace vantrel {

QString AgentAccessSettings::allowsActionsTitle() { return QStringLiteral("Let agents and scripts run actions"); }
QString AgentAccessSettings::allowsDestructiveTitle() {
    return QStringLiteral("Let agents do things that can't be undone");
}
QString AgentAccessSettings::sharesClipboardTitle() {
    return QStringLiteral("Let agents use clipboard and snippet text");
}

void to_json(nlohmann::json& j, const AgentAccessSettings& s) {
    j = nlohmann::json{{"allowsActions", s.allowsActions},
                       {"allowsDestructive", s.allowsDestructive},
                       {"sharesClipboard", s.sharesClipboard}};
}

void from_json(const nlohmann::json& j, AgentAccessSettings& s) {
    // at() throws on a missing member, get<bool>() on anything but a Boolean.
    auto flag = [&j](const char* key) {
        const auto& value = j.at(key);
        if (!value.is_boolean()) throw nlohmann::json::type_error::create(302, "expected a Boolean", &value);
        return value.get<bool>();
    };
    AgentAccessSettings decoded;
    decoded.allowsActions = flag("allowsActions");
    decoded.allowsDestructive = flag("allowsDestructive");
    decoded.sharesClipboard = flag("sharesClipboard");
    s = decoded;
}

} // namespace vantrel
