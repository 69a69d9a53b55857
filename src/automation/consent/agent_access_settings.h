#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// What scripts and AI agents may do through the automation interface.
// Reading the app's state needs no switch.
struct AgentAccessSettings {
    bool allowsActions = false;
    bool allowsDestructive = false;
    bool sharesClipboard = false;

    bool operator==(const AgentAccessSettings&) const = default;

    static QString allowsActionsTitle();     // "Let agents and scripts run actions"
    static QString allowsDestructiveTitle(); // "Let agents do things that can't be undone"
    static QString sharesClipboardTitle();   // "Let agents use clipboard and snippet text"
};

// Strict: all three members must be present Booleans, or decoding throws
// (the store lays stored bytes over the defaults first).
void to_json(nlohmann::json& j, const AgentAccessSettings& s);
void from_json(const nlohmann::json& j, AgentAccessSettings& s);

// The user-defaults key of the stored settings.
inline constexpr const char* kAgentAccessSettingsKey = "agentAccess.settings";

} // namespace vantrel
