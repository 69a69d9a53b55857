#include "model/settings/app_settings.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"

namespace vantrel {

QString rawValue(AppAppearance appearance) {
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("system");
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

std::optional<AppAppearance> appAppearanceFromRawValue(const QString& raw) {
    for (AppAppearance a : kAllAppAppearances)
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

void to_json(nlohmann::json& j, AppAppearance appearance) { j = rawValue(appearance); }

void from_json(const nlohmann::json& j, AppAppearance& appearance) {
    if (!j.is_string()) throw nlohmann::json::type_error::create(302, "appearance is text", &j);
    auto found = appAppearanceFromRawValue(QString::fromStdString(j.get_ref<const std::string&>()));
    if (!found) throw nlohmann::json::type_error::create(302, "unknown appearance", &j);
    appearance = *found;
}

namespace {

std::set<ToolID> readToolSet(const nlohmann::json& j, std::string_view key, const std::set<ToolID>& fallback) {
    std::vector<ToolID> list;
    if (!json::readList(j, key, list)) return fallback;
    return {list.begin(), list.end()};
}

} // namespace

void to_json(nlohmann::json& j, const AppSettings& s) {
    j = nlohmann::json::object();
    j["showsDockIcon"] = s.showsDockIcon;
    j["showsMenuBarIcon"] = s.showsMenuBarIcon;
    j["opensWindowAtLaunch"] = s.opensWindowAtLaunch;
    j["hiddenMenuTools"] = std::vector<ToolID>(s.hiddenMenuTools.begin(), s.hiddenMenuTools.end());
    j["welcomeShown"] = s.welcomeShown;
    j["seenNewTools"] = std::vector<ToolID>(s.seenNewTools.begin(), s.seenNewTools.end());
    j["asksBeforeQuitting"] = s.asksBeforeQuitting;
    if (s.favouriteActions) {
        auto& list = j["favouriteActions"] = nlohmann::json::array();
        for (const QString& action : *s.favouriteActions) list.push_back(action);
    }
    json::writeOptional(j, "menuTiles", s.menuTiles);
    json::writeOptional(j, "favouriteTools", s.favouriteTools);
    j["appearance"] = s.appearance;
}

void from_json(const nlohmann::json& j, AppSettings& s) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "settings are an object", &j);
    AppSettings out;
    json::read(j, "showsDockIcon", out.showsDockIcon);
    json::read(j, "showsMenuBarIcon", out.showsMenuBarIcon);
    json::read(j, "opensWindowAtLaunch", out.opensWindowAtLaunch);
    out.hiddenMenuTools = readToolSet(j, "hiddenMenuTools", out.hiddenMenuTools);
    json::read(j, "welcomeShown", out.welcomeShown);
    out.seenNewTools = readToolSet(j, "seenNewTools", out.seenNewTools);
    json::read(j, "asksBeforeQuitting", out.asksBeforeQuitting);
    std::optional<std::vector<QString>> actions;
    json::readList(j, "favouriteActions", actions);
    if (actions) out.favouriteActions = QStringList(actions->begin(), actions->end());
    json::readList(j, "menuTiles", out.menuTiles);
    json::readList(j, "favouriteTools", out.favouriteTools);
    json::read(j, "appearance", out.appearance);
    s = std::move(out);
}

AppSettings AppSettings::load(const UserDefaults& defaults) {
    const QByteArray stored = defaults.data(kDefaultsKey);
    if (stored.isEmpty()) return AppSettings{};
    return json::decodeSettings(stored, AppSettings{});
}

void AppSettings::save(UserDefaults& defaults) const {
    const QByteArray bytes = json::encode(*this);
    if (bytes.isEmpty()) return;
    defaults.setValue(kDefaultsKey, bytes);
}

} // namespace vantrel
