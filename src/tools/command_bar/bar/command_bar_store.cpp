#include "tools/command_bar/bar/command_bar_store.h"

#include "kit/base/main_loop.h"
#include "kit/services/search/file_search.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "model/navigation/sidebar_item.h"
#include "platform/core/user_defaults.h"
#include "tools/command_bar/catalogue/command_catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace vantrel {

CommandBarStore::CommandBarStore(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_usage(*m_services.defaults),
      m_alive(std::make_shared<CommandBarStore*>(this)) {
    m_apps = std::make_unique<AppIndex>(*m_services.loop, m_services.appRoots, m_services.finder, m_services.appExecutor);
    if (m_services.hotKeys) m_hotKey = std::make_unique<HotKey>(*m_services.hotKeys, kHotKeyLabel);
    m_settings = CommandBarSettings::load(*m_services.defaults);
    if (m_services.shortcuts) {
        std::weak_ptr<CommandBarStore*> alive = m_alive;
        m_services.shortcuts->addOwner(QStringLiteral("Command Bar"), [alive]() -> std::optional<KeyCombo> {
            const auto self = alive.lock();
            if (!self || !*self || !(*self)->m_settings.isOn) return std::nullopt;
            return (*self)->m_settings.shortcut;
        });
    }
    registerHotKey();
    if (m_services.files) {
        connect(m_services.files, &FileSearch::hitsChanged, this, [this] {
            std::weak_ptr<CommandBarStore*> alive = m_alive;
            m_services.loop->post([alive] {
                if (const auto self = alive.lock(); self && *self) (*self)->refresh(false);
            });
        });
        if (fileSearchActive(m_settings)) {
            std::weak_ptr<CommandBarStore*> alive = m_alive;
            const QStringList folders = m_settings.folderURLs(m_services.home);
            const bool text = m_settings.readsPictureText, labels = m_settings.recognisesPictures;
            m_services.loop->after(kFirstIndexRefresh, [alive, folders, text, labels] {
                if (const auto self = alive.lock(); self && *self && (*self)->m_services.files)
                    (*self)->m_services.files->refreshIndex(folders, text, labels, false);
            });
        }
    }
}

CommandBarStore::~CommandBarStore() {
    *m_alive = nullptr;
    if (m_panel) m_panel->hide();
}

CommandSources CommandBarStore::sources() const {
    return m_services.sources ? m_services.sources() : CommandSources{};
}

CommandBarPanelHost& CommandBarStore::panelHost() {
    if (!m_panel) {
        if (m_services.makePanel) m_panel = m_services.makePanel(*this);
        if (!m_panel) {
            // Without a display there is no panel; the store still works.
            struct NoPanel final : CommandBarPanelHost {
                bool visible = false;
                void show() override { visible = true; }
                void hide() override { visible = false; }
                bool isVisible() const override { return visible; }
            };
            m_panel = std::make_unique<NoPanel>();
        }
    }
    return *m_panel;
}

void CommandBarStore::setSettings(const CommandBarSettings& settings) {
    if (settings == m_settings) return;
    const CommandBarSettings previous = m_settings;
    m_settings = settings;
    applySettings(previous);
    Q_EMIT changed();
}

void CommandBarStore::setOn(bool on) {
    CommandBarSettings s = m_settings;
    s.isOn = on;
    setSettings(s);
}

void CommandBarStore::applySettings(const CommandBarSettings& previous) {
    if (previous == m_settings) return;
    m_settings.save(*m_services.defaults);
    if (previous.isOn != m_settings.isOn || previous.shortcut != m_settings.shortcut) registerHotKey();
    if (!m_settings.isOn && m_panel) m_panel->hide();
    const auto key = [this](const CommandBarSettings& s) -> std::optional<std::tuple<QStringList, bool, bool>> {
        if (!fileSearchActive(s)) return std::nullopt;
        return std::make_tuple(s.folderURLs(m_services.home), s.readsPictureText, s.recognisesPictures);
    };
    const auto before = key(previous), after = key(m_settings);
    if (before != after && m_services.files) {
        if (after) m_services.files->refreshIndex(std::get<0>(*after), std::get<1>(*after), std::get<2>(*after), true);
        else m_services.files->stop();
    }
    refresh(true);
}

void CommandBarStore::registerHotKey() {
    if (m_settings.isOn && m_settings.shortcut) {
        const KeyCombo combo = *m_settings.shortcut;
        if (const auto problem = combo.typingProblem()) {
            if (m_hotKey) m_hotKey->unregister();
            m_shortcutProblem = problem;
        } else if (m_hotKey) {
            std::weak_ptr<CommandBarStore*> alive = m_alive;
            const bool ok = m_hotKey->registerCombo(combo, true, [alive] {
                if (const auto self = alive.lock(); self && *self) (*self)->toggle();
            });
            m_shortcutProblem = ok ? std::nullopt
                                   : std::optional<QString>(combo.displayString() +
                                                            QStringLiteral(" is already used by another app or by macOS. "
                                                                           "Choose a different shortcut."));
        }
    } else {
        if (m_hotKey) m_hotKey->unregister();
        m_shortcutProblem.reset();
    }
    Q_EMIT changed();
}

QString CommandBarStore::statusText() const {
    if (!m_settings.isOn) return QStringLiteral("Off");
    if (!m_settings.shortcut) return QStringLiteral("On \u00B7 Menu bar only");
    if (m_shortcutProblem) return QStringLiteral("On \u00B7 Shortcut can't be used");
    return QStringLiteral("On \u00B7 ") + m_settings.shortcut->displayString();
}

std::optional<QStringList> CommandBarStore::searchFolders() const {
    if (isPanelVisible() && fileSearchActive(m_settings)) return m_settings.folderURLs(m_services.home);
    return std::nullopt;
}

void CommandBarStore::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    if (m_services.files) m_services.files->search(m_query, searchFolders());
    refresh(true);
}

void CommandBarStore::show(const QString& query) {
    if (!m_settings.isOn) return;
    m_apps->refreshIfNeeded();
    if (fileSearchActive(m_settings) && m_services.files)
        m_services.files->refreshIndex(m_settings.folderURLs(m_services.home), m_settings.readsPictureText,
                                       m_settings.recognisesPictures, false);
    m_message.reset();
    refresh(true);
    panelHost().show();
    if (m_services.files) m_services.files->search(QString(), std::nullopt);
    setQuery(query);
    refresh(true);
}

void CommandBarStore::toggle() {
    if (isPanelVisible()) m_panel->hide();
    else show(QString());
}

// ---- results ----

VantrelCommand CommandBarStore::fileCommand(const FileHit& hit) {
    const QString path = hit.url.toLocalFile();
    const QFileInfo info(path);
    QStringList parts;
    if (auto reason = hit.reason.detail()) parts << *reason;
    parts << QFileInfo(info.path()).fileName();
    if (hit.date) parts << QLocale().toString(hit.date->date(), QLocale::ShortFormat);
    VantrelCommand c;
    c.id = QStringLiteral("file.") + path;
    c.title = info.fileName();
    c.subtitle = parts.join(QStringLiteral(" \u00B7 "));
    c.symbol = QStringLiteral("doc");
    c.onlyWhenSearched = true;
    c.appURL = path;
    std::weak_ptr<CommandBarStore*> alive = m_alive;
    c.run = [alive, path] {
        if (const auto self = alive.lock(); self && *self) (*self)->openFile(path);
    };
    return c;
}

namespace {

bool passesSource(const VantrelCommand& c, const CommandBarSettings& s) {
    if (c.id.startsWith(QLatin1String("app."))) return s.findsApps;
    if (c.id.startsWith(QLatin1String("file."))) return s.findsFiles;
    if (c.id.startsWith(QLatin1String("snippet."))) return s.findsSnippets;
    if (c.id.startsWith(QLatin1String("clip."))) return s.findsClipboard;
    if (c.id.startsWith(QLatin1String("audio.")) && !c.id.startsWith(QLatin1String("audio.setup.")))
        return s.findsAudioDevices;
    if (c.notchPanel) return s.findsNotchPanels;
    return true;
}

} // namespace

std::vector<VantrelCommand> CommandBarStore::buildResults(const QString& query, int limit) {
    static const std::vector<VantrelCommand> none;
    if (m_settings.findsApps && m_appCommandsOf != m_apps->readAt()) {
        std::weak_ptr<CommandBarStore*> alive = m_alive;
        m_appCommands = m_apps->commands([alive](const QString& url) {
            if (const auto self = alive.lock(); self && *self) (*self)->openApp(url);
        });
        m_appCommandsOf = m_apps->readAt();
    }
    const auto candidates =
        CommandCatalogue::search(query, sources(), m_settings.findsApps ? m_appCommands : none, 3 * limit, m_usage.counts());
    std::vector<VantrelCommand> commands;
    for (const auto& c : candidates)
        if (passesSource(c, m_settings)) commands.push_back(c);
    std::vector<VantrelCommand> files;
    if (m_settings.findsFiles && m_services.files)
        for (const FileHit& hit : m_services.files->hits()) files.push_back(fileCommand(hit));

    std::vector<VantrelCommand> out;
    const auto& hitsQuery = m_services.files ? m_services.files->hitsQuery() : std::optional<QString>();
    if (hitsQuery && *hitsQuery == query && !files.empty()) {
        const int k = std::min<int>(int(commands.size()), 4);
        const int fileCount = std::min<int>(int(files.size()), limit - k);
        const int commandCount = std::min<int>(int(commands.size()), limit - fileCount);
        out.insert(out.end(), commands.begin(), commands.begin() + commandCount);
        out.insert(out.end(), files.begin(), files.begin() + fileCount);
    } else {
        const int count = std::min<int>(int(commands.size()), limit);
        out.insert(out.end(), commands.begin(), commands.begin() + count);
    }
    return out;
}

void CommandBarStore::refresh(bool resetSelection) {
    const int previousIndex = selectedIndex();
    m_results = buildResults(m_query, kResultLimit);
    if (m_results.empty()) m_selectedID.reset();
    else if (resetSelection) m_selectedID = m_results.front().id;
    else {
        const bool stillThere = m_selectedID && std::any_of(m_results.begin(), m_results.end(), [this](const auto& c) {
                                    return c.id == *m_selectedID;
                                });
        if (!stillThere) m_selectedID = m_results[std::clamp(previousIndex, 0, int(m_results.size()) - 1)].id;
    }
    Q_EMIT changed();
}

int CommandBarStore::selectedIndex() const {
    if (!m_selectedID) return 0;
    for (std::size_t i = 0; i < m_results.size(); ++i)
        if (m_results[i].id == *m_selectedID) return int(i);
    return 0;
}

void CommandBarStore::moveSelection(int step) {
    if (m_results.empty()) {
        m_selectedID.reset();
    } else {
        const int count = int(m_results.size());
        const int i = selectedIndex();
        m_selectedID = m_results[((i + step) % count + count) % count].id;
    }
    Q_EMIT changed();
}

void CommandBarStore::runAt(int index) {
    if (index < 0 || index >= int(m_results.size())) return;
    const VantrelCommand command = m_results[index];
    run(command);
}

void CommandBarStore::runNumber(int n) {
    if (n < 1 || n > 9 || n > int(m_results.size())) return;
    runAt(n - 1);
}

void CommandBarStore::revealAt(int index) {
    if (index < 0 || index >= int(m_results.size())) return;
    const VantrelCommand command = m_results[index];
    if (command.id.startsWith(QLatin1String("file.")) && command.appURL) {
        panelHost().hide();
        setQuery(QString());
        if (m_services.revealFile) m_services.revealFile(*command.appURL);
        return;
    }
    run(command);
}

void CommandBarStore::run(const VantrelCommand& command) {
    if (!command.id.startsWith(QLatin1String("file."))) m_usage.record(command.id);
    panelHost().hide();
    setQuery(QString());
    const CommandSources current = sources();
    if (command.notchPanel && current.directory && current.notchHub && current.notchHub->open) {
        current.notchHub->open(*command.notchPanel);
        return;
    }
    if (command.run) m_services.loop->post(command.run);
}

void CommandBarStore::openPage() {
    const CommandSources current = sources();
    if (current.directory) current.directory->open(SidebarItem::tool(ToolID::commandBar));
}

void CommandBarStore::openApp(const QString& path) {
    if (!m_services.openApp) return;
    std::weak_ptr<CommandBarStore*> alive = m_alive;
    m_services.openApp(path, [alive, path](std::optional<QString> error) {
        const auto self = alive.lock();
        if (!error || !self || !*self) return;
        (*self)->m_message = QStringLiteral("Couldn't open ") + AppIndex::displayName(path) + QStringLiteral(": ") + *error;
        (*self)->panelHost().show();
        Q_EMIT (*self)->changed();
    });
}

void CommandBarStore::openFile(const QString& path) {
    if (m_services.openFile && m_services.openFile(path)) return;
    m_message = QStringLiteral("Couldn't open ") + QFileInfo(path).fileName() + QStringLiteral(".");
    panelHost().show();
    Q_EMIT changed();
}

// ---- the shortcut catalogue's view ----

std::optional<KeyCombo> CommandBarStore::shortcut(int) const { return m_settings.shortcut; }

void CommandBarStore::setShortcut(int, const std::optional<KeyCombo>& combo, bool) {
    CommandBarSettings s = m_settings;
    s.shortcut = combo;
    setSettings(s);
}

std::optional<QString> CommandBarStore::shortcutProblem(int) const { return m_shortcutProblem; }

void CommandBarStore::unregisterHotKey(int) {
    if (m_hotKey) m_hotKey->unregister();
}

void CommandBarStore::suspendShortcuts() {
    if (m_hotKey) m_hotKey->unregister();
}

void CommandBarStore::registerShortcuts() { registerHotKey(); }

} // namespace vantrel
