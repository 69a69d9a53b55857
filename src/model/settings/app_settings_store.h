#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "kit/catalog/tool_id.h"
#include "model/settings/app_settings.h"

namespace vantrel {

class UserDefaults;

// The one holder of the app-wide settings. Every change goes through
// setSettings(), which saves and applies what changed.
class AppSettingsStore final : public QObject {
    Q_OBJECT

public:
    AppSettingsStore(UserDefaults& defaults, AppSettings initial, QObject* parent = nullptr);

    const AppSettings& settings() const { return m_settings; }
    // Equal values write and publish nothing.
    void setSettings(const AppSettings& settings);

    // Installed by the app; they act on the running application. Unset hooks do nothing.
    // Dock icon: regular policy when true, accessory when false; the app is
    // brought forward when a window that can be main is visible.
    void setApplyDockIcon(std::function<void(bool showsDockIcon)> hook) { m_applyDockIcon = std::move(hook); }
    void setApplyAppearance(std::function<void(AppAppearance)> hook) { m_applyAppearance = std::move(hook); }
    void applyDockIcon();
    void applyAppearance();

    void setMenuTool(ToolID tool, bool shown);

    // Favourite tools as pages: parts stand for their parent; duplicates and order kept.
    std::vector<ToolID> favourites() const;
    std::vector<ToolID> favouritesInCatalogueOrder() const;
    bool isFavourite(ToolID tool) const;
    void toggleFavourite(ToolID tool);

    static const std::vector<ToolID>& defaultFavourites();
    // The tool whose page shows `tool`.
    static ToolID pageOf(ToolID tool);

Q_SIGNALS:
    void changed();

private:
    UserDefaults& m_defaults;
    AppSettings m_settings;
    std::function<void(bool)> m_applyDockIcon;
    std::function<void(AppAppearance)> m_applyAppearance;
};

} // namespace vantrel
