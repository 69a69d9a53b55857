#pragma once

// The system permissions the tools depend on, their texts and settings
// panes, and which tool needs which.

#include "kit/catalog/tool_id.h"

#include <QString>
#include <QUrl>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

enum class AppPermission : std::uint8_t {
    accessibility,
    screenRecording,
    systemAudio,
    inputMonitoring,
    fullDiskAccess,
    calendar,
    reminders,
    notifications,
    microphone,
    camera,
    speech,
    automation,
    batteryHelper,
};

inline constexpr int kAppPermissionCount = 13;

enum class PermissionState : std::uint8_t {
    allowed,
    denied,
    notAsked,
    unknown, // not read yet, or cannot be read
};

const std::array<AppPermission, kAppPermissionCount>& allAppPermissions();
// The case name.
QString rawValue(AppPermission permission);
std::optional<AppPermission> appPermissionFromRawValue(const QString& raw);

QString title(AppPermission permission);
// System symbol name.
QString symbol(AppPermission permission);
// The tool whose catalogue colour tints the permission; none means the
// brand danger colour.
std::optional<ToolID> tintTool(AppPermission permission);
// The sentence under the title; some depend on whether capture is held back.
QString explanation(AppPermission permission);
// The system applies these only after the app starts again.
bool needsRelaunch(AppPermission permission);
// The System Settings pane; none for the charge helper.
std::optional<QUrl> settingsURL(AppPermission permission);

// What one tool needs, and why.
struct PermissionNeed {
    AppPermission permission = AppPermission::accessibility;
    bool isRequired = false; // the tool cannot work at all without it
    QString reason;

    bool operator==(const PermissionNeed&) const = default;
};

// A tool's needs, in the order its pages list them. Parents have none.
const std::vector<PermissionNeed>& permissionNeeds(ToolID tool);
// The qualifier shown beside a tool among the users of a permission.
std::optional<QString> permissionScope(ToolID tool, AppPermission permission);

inline size_t qHash(AppPermission permission, size_t seed = 0) noexcept {
    return ::qHash(static_cast<unsigned>(permission), seed);
}

} // namespace vantrel
