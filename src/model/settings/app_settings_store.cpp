#include "model/settings/app_settings_store.h"

#include <algorithm>
#include <utility>

#include "platform/core/user_defaults.h"

namespace vantrel {

AppSettingsStore::AppSettingsStore(UserDefaults& defaults, AppSettings initial, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_settings(std::move(initial)) {}

void AppSettingsStore::setSettings(const AppSettings& settings) {
    if (settings == m_settings) return;
    const AppSettings previous = std::exchange(m_settings, settings);
    // Saved and applied before observers hear of it, so an observer that
    // writes again in response can't have its value overwritten by this one.
    m_settings.save(m_defaults);
    if (previous.showsDockIcon != m_settings.showsDockIcon) applyDockIcon();
    if (previous.appearance != m_settings.appearance) applyAppearance();
    Q_EMIT changed();
}

void AppSettingsStore::applyDockIcon() {
    if (m_applyDockIcon) m_applyDockIcon(m_settings.showsDockIcon);
}

void AppSettingsStore::applyAppearance() {
    if (m_applyAppearance) m_applyAppearance(m_settings.appearance);
}

void AppSettingsStore::setMenuTool(ToolID tool, bool shown) {
    AppSettings next = m_settings;
    if (shown)
        next.hiddenMenuTools.erase(tool);
    else
        next.hiddenMenuTools.insert(tool);
    setSettings(next);
}

const std::vector<ToolID>& AppSettingsStore::defaultFavourites() {
    static const std::vector<ToolID> list{ToolID::notchHub, ToolID::clipboardHistory,
                                          ToolID::windowManager, ToolID::capture};
    return list;
}

ToolID AppSettingsStore::pageOf(ToolID tool) { return vantrel::parent(tool).value_or(tool); }

std::vector<ToolID> AppSettingsStore::favourites() const {
    std::vector<ToolID> out = m_settings.favouriteTools.value_or(defaultFavourites());
    std::transform(out.begin(), out.end(), out.begin(), pageOf);
    return out;
}

std::vector<ToolID> AppSettingsStore::favouritesInCatalogueOrder() const {
    const std::vector<ToolID> favs = favourites();
    std::vector<ToolID> out;
    for (ToolID tool : allTools())
        if (std::find(favs.begin(), favs.end(), tool) != favs.end()) out.push_back(tool);
    return out;
}

bool AppSettingsStore::isFavourite(ToolID tool) const {
    const std::vector<ToolID> favs = favourites();
    return std::find(favs.begin(), favs.end(), pageOf(tool)) != favs.end();
}

void AppSettingsStore::toggleFavourite(ToolID tool) {
    const ToolID page = pageOf(tool);
    std::vector<ToolID> list = m_settings.favouriteTools.value_or(defaultFavourites());
    if (isFavourite(page)) {
        std::erase_if(list, [page](ToolID t) { return pageOf(t) == page; });
    } else {
        list.push_back(page);
    }
    AppSettings next = m_settings;
    next.favouriteTools = std::move(list);
    setSettings(next);
}

} // namespace vantrel
