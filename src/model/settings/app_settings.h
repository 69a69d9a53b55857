#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <vector>

#include "kit/catalog/tool_id.h"

namespace vantrel {

class UserDefaults;

// Light or dark mode of the app's windows; `system` follows the system.
enum class AppAppearance : std::uint8_t { system, light, dark };

inline constexpr std::array<AppAppearance, 3> kAllAppAppearances{
    AppAppearance::system, AppAppearance::light, AppAppearance::dark};

QString rawValue(AppAppearance appearance);
std::optional<AppAppearance> appAppearanceFromRawValue(const QString& raw);

// Settings of the app as a whole, kept as one JSON document under "appSettings".
struct AppSettings {
    bool showsDockIcon = true;
    bool showsMenuBarIcon = true;
    bool opensWindowAtLaunch = true;
    std::set<ToolID> hiddenMenuTools;
    bool welcomeShown = false;
    std::set<ToolID> seenNewTools;
    bool asksBeforeQuitting = true;
    std::optional<QStringList> favouriteActions;
    std::optional<std::vector<ToolID>> menuTiles;
    std::optional<std::vector<ToolID>> favouriteTools;
    AppAppearance appearance = AppAppearance::system;

    bool operator==(const AppSettings&) const = default;

    static inline const QString kDefaultsKey = QStringLiteral("appSettings");

    // What is stored, laid over the defaults; never fails.
    static AppSettings load(const UserDefaults& defaults);
    // Stores the JSON data; an encoding failure stores nothing.
    void save(UserDefaults& defaults) const;
};

void to_json(nlohmann::json& j, AppAppearance appearance);
void from_json(const nlohmann::json& j, AppAppearance& appearance);
void to_json(nlohmann::json& j, const AppSettings& settings);
// Tolerant: a wrong-typed field keeps its default and an unknown tool drops
// only its own entry. Throws only when the document is not an object.
void from_json(const nlohmann::json& j, AppSettings& settings);

} // namespace vantrel
