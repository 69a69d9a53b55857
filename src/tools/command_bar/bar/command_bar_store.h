#pragma once

// The Command Bar's model and engine: settings, query, results, selection,
// message; registers the global shortcut, opens and closes the panel, builds
// the results from the apps, the command catalogue and the file hits, and
// runs the chosen one. Main thread only.

#include "model/shortcuts/shortcut_stores.h"
#include "tools/command_bar/bar/app_index.h"
#include "tools/command_bar/bar/command_bar_settings.h"
#include "tools/command_bar/catalogue/command_sources.h"
#include "tools/command_bar/catalogue/command_usage.h"
#include "tools/command_bar/catalogue/vantrel_command.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class FileSearch;
class HotKey;
class HotKeyRegistry;
class MainLoop;
class ShortcutRegistry;
class UserDefaults;
struct FileHit;

// The panel as the store drives it.
class CommandBarPanelHost {
public:
    virtual ~CommandBarPanelHost() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
};

class CommandBarStore final : public QObject, public FixedShortcutStore {
    Q_OBJECT
public:
    static constexpr std::uint32_t kHotKeyLabel = 2300;
    static constexpr int kResultLimit = 9;
    static constexpr double kFirstIndexRefresh = 20;

    struct Services {
        UserDefaults* defaults = nullptr;
        MainLoop* loop = nullptr;
        HotKeyRegistry* hotKeys = nullptr;       // none: no global shortcut
        ShortcutRegistry* shortcuts = nullptr;   // where the bar's shortcut is listed as an owner
        QString home;
        QStringList appRoots;
        QString finder;
        AppIndex::Executor appExecutor;
        FileSearch* files = nullptr;             // none: file search is unavailable
        // The catalogue's sources, read afresh for every search.
        std::function<CommandSources()> sources;
        // Opens an app (brings it forward when it runs); the answer is the error text, or none.
        std::function<void(const QString& path, std::function<void(std::optional<QString> error)> done)> openApp;
        std::function<bool(const QString& path)> openFile;
        std::function<void(const QString& path)> revealFile;
        // Makes the panel, on first use.
        std::function<std::unique_ptr<CommandBarPanelHost>(CommandBarStore&)> makePanel;
    };

    explicit CommandBarStore(Services services, QObject* parent = nullptr);
    ~CommandBarStore() override;

    const CommandBarSettings& settings() const { return m_settings; }
    void setSettings(const CommandBarSettings& settings);
    const std::optional<QString>& shortcutProblem() const { return m_shortcutProblem; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const std::vector<VantrelCommand>& results() const { return m_results; }
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    const std::optional<QString>& message() const { return m_message; }
    AppIndex& apps() { return *m_apps; }
    FileSearch* files() const { return m_services.files; }
    HotKey* hotKey() const { return m_hotKey.get(); }
    CommandUsage& usage() { return m_usage; }
    CommandSources sources() const;
    const QString& home() const { return m_services.home; }

    void show(const QString& query);
    void toggle();
    void setOn(bool on);
    void registerHotKey();
    QString statusText() const;
    void refresh(bool resetSelection);
    int selectedIndex() const;
    void moveSelection(int step);
    void runAt(int index);
    void runNumber(int n);
    void revealAt(int index);
    void run(const VantrelCommand& command);
    bool isPanelVisible() const { return m_panel && m_panel->isVisible(); }
    CommandBarPanelHost* panel() const { return m_panel.get(); }
    // Opens the Command Bar's own page (Command-comma).
    void openPage();

    std::vector<VantrelCommand> buildResults(const QString& query, int limit);
    VantrelCommand fileCommand(const FileHit& hit);
    // File search runs: on, finds files, has folders.
    static bool fileSearchActive(const CommandBarSettings& s) { return s.isOn && s.findsFiles && !s.fileFolders.isEmpty(); }

    // FixedShortcutStore, slot 0.
    std::optional<KeyCombo> shortcut(int slot) const override;
    void setShortcut(int slot, const std::optional<KeyCombo>& combo, bool cleared) override;
    std::optional<QString> shortcutProblem(int slot) const override;
    void unregisterHotKey(int slot) override;
    void suspendShortcuts() override;
    void registerShortcuts() override;

Q_SIGNALS:
    void changed();

private:
    CommandBarPanelHost& panelHost();
    void applySettings(const CommandBarSettings& previous);
    void openApp(const QString& path);
    void openFile(const QString& path);
    std::optional<QStringList> searchFolders() const;

    Services m_services;
    CommandBarSettings m_settings;
    std::optional<QString> m_shortcutProblem;
    QString m_query;
    std::vector<VantrelCommand> m_results;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_message;
    std::unique_ptr<AppIndex> m_apps;
    // The app commands of the index's last walk; the index changes only when a walk ends.
    std::vector<VantrelCommand> m_appCommands;
    std::optional<QDateTime> m_appCommandsOf;
    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<CommandBarPanelHost> m_panel;
    CommandUsage m_usage;
    std::shared_ptr<CommandBarStore*> m_alive;
};

} // namespace vantrel
