#pragma once

// A store on the simulated Mac with scripted hot keys, for the store's and
// the page's tests.

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/testing/test_environment.h"
#include "platform/apps/sim_launch_services.h"
#include "platform/core/user_defaults.h"
#include "platform/windows/sim_windows.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "tools/app_hotkeys/core/app_hotkeys_test_support.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vantrel::testing {

using Kind = BindingStatus::Kind;

class MemoryDefaults final : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        values.insert(key, value);
        ++writes;
    }
    void remove(const QString& key) override { values.remove(key); }
    std::optional<QVariantMap> persistentDomain() const override { return values; }
    void setPersistentDomain(const QVariantMap& domain) override { values = domain; }
    void removePersistentDomain() override { values.clear(); }
    void synchronize() override {}
    QVariantMap values;
    int writes = 0;
};

// A hot-key service whose refusals the test chooses.
class ScriptedHotKeys final : public HotKeyService {
public:
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> refusals; // (key code, carbon modifiers) -> status
    std::map<HotKeyRef, std::pair<std::uint32_t, std::uint32_t>> live;
    HotKeyRef next = 1;
    std::function<std::int32_t(const HotKeyEvent&)> handler;

    std::int32_t installHandler(std::function<std::int32_t(const HotKeyEvent&)> h) override {
        handler = std::move(h);
        return 0;
    }
    HotKeyRegistration registerHotKey(std::uint32_t code, std::uint32_t mods, HotKeyID) override {
        if (auto it = refusals.find({code, mods}); it != refusals.end()) return {it->second, std::nullopt};
        for (const auto& [ref, keys] : live)
            if (keys == std::pair(code, mods)) return {hotkeystatus::kExists, std::nullopt};
        live[next] = {code, mods};
        return {0, next++};
    }
    std::int32_t unregisterHotKey(HotKeyRef ref) override {
        live.erase(ref);
        return 0;
    }
    std::optional<QVariantList> copySymbolicHotKeys() const override { return QVariantList{}; }
};

constexpr std::uint64_t kCmd = 0x100000, kOpt = 0x80000;

struct StoreTest : ::testing::Test {
    VirtualMainLoop loop;
    MemoryDefaults defaults;
    ScriptedHotKeys service;
    HotKeyRegistry registry{service, loop};
    ShortcutRegistry shortcuts{service};
    SimWindows ws{loop};
    QString root = testing::makeTempDir(QStringLiteral("store"));
    SimLaunchServices ls{loop, ws, {root + QStringLiteral("/Applications")}};
    std::vector<AppShortcutsToast> toasts;
    std::optional<QString> chosen;
    std::vector<RelinkPanel> panels;
    std::unique_ptr<AppHotkeysStore> store;
    int pagesOpened = 0;

    StoreTest() {
        QDir().mkpath(root + QStringLiteral("/Applications"));
        ws.addApp({.pid = 10, .name = "Safari", .bundleIdentifier = "com.apple.Safari"});
        ws.addApp({.pid = 11, .name = "Mail", .bundleIdentifier = "com.apple.mail"});
        ws.activate(10);
    }
    QString app(const QString& name, const QString& id) {
        return testing::makeBundle(root + QStringLiteral("/Applications/") + name + QStringLiteral(".app"), id);
    }
    void make() {
        AppHotkeysStore::Dependencies d;
        d.loop = &loop;
        d.defaults = &defaults;
        d.workspace = &ws;
        d.launchServices = &ls;
        d.hotKeys = &registry;
        d.shortcuts = &shortcuts;
        d.places.launchServices = &ls;
        d.places.searchFolders = {root + QStringLiteral("/Applications")};
        d.showToast = [this](const AppShortcutsToast& t) { toasts.push_back(t); };
        d.background = [](std::function<void()> job) { job(); };
        d.chooseApp = [this](const RelinkPanel& p) {
            panels.push_back(p);
            return chosen;
        };
        store = std::make_unique<AppHotkeysStore>(d);
        store->openPage = [this] { ++pagesOpened; };
        loop.runPending();
    }
    AppBinding binding(const QString& name, std::uint32_t keyCode, std::uint64_t mods = kCmd | kOpt,
                       HotkeyScope scope = {}) {
        AppBinding b;
        b.target = {QStringLiteral("com.example.") + name.toLower(), root + QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                    name, std::nullopt};
        b.shortcut = KeyCombo{keyCode, mods, QStringLiteral("X")};
        b.scope = std::move(scope);
        return b;
    }
    void seed(const std::vector<AppBinding>& bindings, bool paused = false) {
        defaults.setValue(QStringLiteral("appHotkeysSettings"), AppHotkeysSettings{paused, bindings}.encode());
    }
    Kind kindOf(const AppBinding& b) const { return store->status(b.id).kind; }
    std::uint32_t carbon(std::uint64_t mods) const { return KeyCombo{0, mods, {}}.carbonModifiers(); }
};

} // namespace vantrel::testing
