#include "menubar/vantrel_menu.h"

#include <QIcon>

#include "model/directory/tool_reader.h"
#include "model/navigation/sidebar_item.h"
#include "model/settings/app_settings_store.h"
#include "kit/ui/widgets.h"

#include <QActionGroup>
#include <QPointer>
#include <initializer_list>

namespace vantrel {

namespace {

constexpr int kRecentLimit = 5;

struct Frame {
    ToolReader& directory;
    const AppSettings& settings;
    const MenuBarSources& sources;
    const MenuAppActions& actions;
    std::vector<MenuEntry> out;

    bool listed(ToolID tool) const { return isListed(tool, directory, settings); }

    void groupDivider(std::initializer_list<ToolID> tools) {
        for (ToolID tool : tools) {
            if (listed(tool)) {
                out.push_back(MenuEntry::divider());
                return;
            }
        }
    }

    void toolItems(ToolID tool) {
        if (!listed(tool)) return;
        auto it = sources.toolItems.find(tool);
        if (it == sources.toolItems.end() || !it->second) return;
        for (MenuEntry& entry : it->second()) out.push_back(std::move(entry));
    }

    void captureItems() {
        const std::pair<CaptureMode, const char*> modes[] = {{CaptureMode::area, "Capture Area"},
                                                             {CaptureMode::window, "Capture Window"},
                                                             {CaptureMode::fullScreen, "Capture Full Screen"}};
        for (const auto& [mode, title] : modes) {
            std::optional<KeyCombo> shortcut;
            if (mode == CaptureMode::area && sources.screenshotShortcut) shortcut = sources.screenshotShortcut();
            out.push_back(MenuEntry::button(
                QString::fromUtf8(title),
                [capture = sources.capture, mode] {
                    if (capture) capture(mode);
                },
                shortcut));
        }
        auto toggleRecording = sources.toggleRecording;
        out.push_back(MenuEntry::button(QStringLiteral("Scrolling Screenshot"), [toggleRecording] {
            if (toggleRecording) toggleRecording(CaptureBarMode::scrolling);
        }));
        out.push_back(MenuEntry::button(QStringLiteral("Capture a Webpage\u2026"), [open = sources.openWebpageCapture] {
            if (!isUnreleased(ToolID::capture) && open) open();
        }));
        std::optional<KeyCombo> bar;
        const bool cleared = sources.barShortcutCleared && sources.barShortcutCleared();
        if (!cleared && sources.barShortcut) bar = sources.barShortcut();
        out.push_back(MenuEntry::button(
            QStringLiteral("Capture Bar"),
            [toggleRecording] {
                if (toggleRecording) toggleRecording(std::nullopt);
            },
            bar));
    }

    void recentCaptures() {
        if (!listed(ToolID::capture) || !sources.recentItems) return;
        std::vector<CaptureItem> items = sources.recentItems(kRecentLimit);
        if (items.empty()) return;
        if (static_cast<int>(items.size()) > kRecentLimit) items.resize(kRecentLimit);
        std::vector<MenuEntry> rows;
        for (const CaptureItem& item : items) {
            MenuEntry row = MenuEntry::button(captureItemLabel(item), [open = sources.openCapture, item] {
                if (open) open(item);
            });
            row.id = item.id;
            rows.push_back(std::move(row));
        }
        out.push_back(MenuEntry::divider());
        out.push_back(MenuEntry::section(QStringLiteral("Recent Captures"), std::move(rows)));
    }

    void footer() {
        out.push_back(MenuEntry::divider());
        if (listed(ToolID::capture))
            out.push_back(MenuEntry::button(QStringLiteral("Open Capture Library"), [open = sources.openCapturePage] {
                if (open) open();
            }));
        out.push_back(MenuEntry::button(QStringLiteral("Open Vantrel"), [a = actions] {
            if (a.openMainWindow) a.openMainWindow();
            if (a.activateApp) a.activateApp();
        }));
        ToolReader* dir = &directory;
        out.push_back(MenuEntry::button(QStringLiteral("Vantrel Settings\u2026"),
                                        [dir] { dir->open(SidebarItem::general()); }));
        out.push_back(MenuEntry::divider());
        out.push_back(MenuEntry::button(
            QStringLiteral("Quit Vantrel"),
            [terminate = actions.terminate] {
                if (terminate) terminate();
            },
            KeyCombo{12, 0x100000, QStringLiteral("Q")}));
    }
};

} // namespace

bool isListed(ToolID tool, const ToolReader& directory, const AppSettings& settings) {
    return !settings.hiddenMenuTools.count(tool) && directory.isAvailable(tool);
}

std::vector<MenuEntry> vantrelMenuEntries(ToolReader& directory, const AppSettings& settings,
                                          const MenuBarSources& sources, const MenuAppActions& actions,
                                          bool showsFooter) {
    Frame f{directory, settings, sources, actions, {}};
    ToolReader* dir = &directory;

    // Battery Care brings its own trailing divider.
    if (f.listed(ToolID::batteryCare)) {
        auto it = sources.toolItems.find(ToolID::batteryCare);
        if (it != sources.toolItems.end() && it->second) {
            for (MenuEntry& entry : it->second()) f.out.push_back(std::move(entry));
        }
        f.out.push_back(MenuEntry::divider());
    }
    if (f.listed(ToolID::capture)) f.captureItems();
    const bool recording = sources.take && sources.take().value_or(RecordingSession{RecordingSession::Phase::cancelled, 0}).isRecording();
    if ((f.listed(ToolID::capture) || recording) && sources.recorderItems)
        for (MenuEntry& entry : sources.recorderItems()) f.out.push_back(std::move(entry));

    f.groupDivider({ToolID::commandBar, ToolID::textFromScreen, ToolID::windowSwitcher});
    for (ToolID t : {ToolID::commandBar, ToolID::textFromScreen, ToolID::windowSwitcher, ToolID::screenRuler,
                     ToolID::colorPicker, ToolID::menuBarOrganizer})
        f.toolItems(t);

    f.groupDivider({ToolID::keyboardSounds, ToolID::cursorSpotlight, ToolID::hyperKey});
    for (ToolID t : {ToolID::keyboardSounds, ToolID::cursorSpotlight, ToolID::hyperKey}) f.toolItems(t);

    if (directory.hasTrackpad()) {
        f.groupDivider({ToolID::gestures, ToolID::middleClick});
        f.toolItems(ToolID::gestures);
        f.toolItems(ToolID::middleClick);
    }

    f.groupDivider({ToolID::keyboardCleanMode, ToolID::mouseFixes});
    f.toolItems(ToolID::keyboardCleanMode);
    f.toolItems(ToolID::mouseFixes);

    f.groupDivider({ToolID::windowSnapping, ToolID::scrollingWindows, ToolID::autoQuit});
    for (ToolID t : {ToolID::windowSnapping, ToolID::scrollingWindows, ToolID::autoQuit}) f.toolItems(t);

    f.groupDivider({ToolID::screenShareShield, ToolID::keepAwake, ToolID::menuBarStats});
    for (ToolID t : {ToolID::screenShareShield, ToolID::keepAwake, ToolID::menuBarStats}) f.toolItems(t);

    f.groupDivider({ToolID::diskCleanup, ToolID::fileConverter});
    if (f.listed(ToolID::diskCleanup)) {
        MenuEntry scan = MenuEntry::button(QStringLiteral("Scan Disk"), [dir, scan = sources.forceScan] {
            dir->open(SidebarItem::tool(ToolID::diskCleanup));
            if (scan) scan();
        });
        scan.enabled = !(sources.isScanning && sources.isScanning());
        f.out.push_back(std::move(scan));
    }
    if (f.listed(ToolID::fileConverter))
        f.out.push_back(MenuEntry::button(QStringLiteral("Convert Files\u2026"), [dir, choose = sources.chooseFilesToConvert] {
            dir->open(SidebarItem::tool(ToolID::fileConverter));
            if (choose) choose();
        }));

    f.groupDivider({ToolID::fileShelf, ToolID::notchHub, ToolID::widgetDock, ToolID::appHotkeys});
    for (ToolID t : {ToolID::fileShelf, ToolID::notchHub, ToolID::widgetDock, ToolID::appHotkeys}) f.toolItems(t);

    f.groupDivider({ToolID::clipboardHistory, ToolID::textSnippets});
    f.toolItems(ToolID::clipboardHistory);
    f.toolItems(ToolID::textSnippets);

    f.groupDivider({ToolID::audioSwitcher, ToolID::displayControl, ToolID::shortcutCheatSheet});
    for (ToolID t : {ToolID::audioSwitcher, ToolID::displayControl, ToolID::shortcutCheatSheet}) f.toolItems(t);

    f.recentCaptures();
    if (showsFooter) f.footer();
    return std::move(f.out);
}

namespace {
// Titles may carry outside text (shelf, layout and session names): an "&" is
// shown as itself, never taken as a mnemonic.
QString menuText(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::divider: menu->addSeparator(); break;
        case MenuEntry::Kind::section:
            menu->addSection(menuText(entry.title));
            fillMenu(menu, entry.children);
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu->addMenu(menuText(entry.title));
            sub->setEnabled(entry.enabled);
            if (entry.icon) sub->setIcon(entry.icon());
            fillMenu(sub, entry.children);
            if (entry.exclusive) {
                auto* group = new QActionGroup(sub);
                for (QAction* a : sub->actions()) group->addAction(a);
            }
            break;
        }
        case MenuEntry::Kind::text: {
            QAction* a = menu->addAction(menuText(entry.title));
            a->setEnabled(false);
            break;
        }
        case MenuEntry::Kind::button:
        case MenuEntry::Kind::toggle: {
            QAction* a = menu->addAction(menuText(entry.title));
            if (!entry.id.isEmpty()) a->setObjectName(entry.id);
            a->setEnabled(entry.enabled);
            if (entry.icon) a->setIcon(entry.icon());
            if (auto keys = menuKeySequence(entry.shortcut)) {
                a->setShortcut(*keys);
                // Shown only: the keys themselves belong to the global shortcuts.
                a->setShortcutContext(Qt::WidgetShortcut);
            }
            if (entry.kind == MenuEntry::Kind::toggle) {
                a->setCheckable(true);
                a->setChecked(entry.checked);
                QObject::connect(a, &QAction::triggered, a, [toggle = entry.toggle](bool on) {
                    if (toggle) toggle(on);
                });
            } else {
                QObject::connect(a, &QAction::triggered, a, [run = entry.run] {
                    if (run) run();
                });
            }
            break;
        }
        }
    }
}

VantrelMenu::VantrelMenu(ToolReader& directory, AppSettingsStore& appSettings, const MenuBarSources& sources,
                         MainLoop& loop, MenuAppActions actions, bool showsFooter, QWidget* parent)
    : QMenu(parent), m_directory(directory), m_appSettings(appSettings), m_sources(sources), m_loop(loop),
      m_actions(std::move(actions)), m_showsFooter(showsFooter) {
    setObjectName(QStringLiteral("vantrelMenu"));
    connect(this, &QMenu::aboutToShow, this, &VantrelMenu::rebuild);
    connect(&m_directory, &ToolReader::changed, this, &VantrelMenu::somethingChanged);
    connect(&m_appSettings, &AppSettingsStore::changed, this, &VantrelMenu::somethingChanged);
    for (const QPointer<QObject>& source : m_sources.observed)
        if (source) onChanged(source, this, [this] { somethingChanged(); });
    rebuild();
}

void VantrelMenu::rebuild() {
    m_rebuildQueued = false;
    clear();
    fillMenu(this, vantrelMenuEntries(m_directory, m_appSettings.settings(), m_sources, m_actions, m_showsFooter));
}

void VantrelMenu::somethingChanged() {
    // A change may come from one of this menu's own actions while it runs:
    // the actions are replaced once it has returned.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    m_loop.post([menu = QPointer<VantrelMenu>(this)] {
        if (menu && menu->m_rebuildQueued) menu->rebuild();
    });
}

} // namespace vantrel
