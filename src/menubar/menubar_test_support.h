#pragma once

// The app's own tool directory with stand-in stores (the menu bar reads it
// as a ToolReader, so the directory's rules are the ones under test), app
// settings in memory and the menu-bar sources wired to plain fields, for the
// menu-bar tests.

#include "model/directory/test_store.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "model/permissions/permission_center.h"
#include "model/settings/app_settings_store.h"
#include "kit/base/virtual_main_loop.h"
#include "menubar/menu_bar_sources.h"
#include "platform/core/user_defaults.h"
#include "platform/permissions/sim_system_permissions.h"

#include <QObject>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vantrel::testing {

inline BatteryState batteryReading(int percent, bool isCharging, bool isPluggedIn) {
    BatteryState s;
    s.percent = percent;
    s.isCharging = isCharging;
    s.isPluggedIn = isPluggedIn;
    return s;
}

inline CaptureItem captureItem(const QString& id, const QString& kindLabel, bool isRecording, const QString& path,
                               std::optional<QString> title) {
    return {id, isRecording ? CaptureItem::Kind::recording : CaptureItem::Kind::screenshot, std::move(title),
            QUrl::fromLocalFile(path), kindLabel};
}

// The state behind the sources, as the stores would hold it.
class FakeMenuBarStores : public QObject {
    Q_OBJECT
public:
    bool capturing = false;
    std::vector<CaptureMode> captures;
    std::optional<RecordingSession> take;
    int pauseToggles = 0;
    int stops = 0;
    int setupsStarted = 0;
    std::vector<CaptureItem> recent;
    std::vector<QString> opened;
    int capturePagesOpened = 0;
    bool keepAwakeOn = false;
    std::optional<BatteryState> battery;
    QString statusLine = QStringLiteral("Charging");
    BatteryHelperInstallState helper = BatteryHelperInstallState::notInstalled;
    std::optional<bool> chargingStopped;
    MenuBarShows shows = MenuBarShows::nothing;
    bool limitOn = false;
    int chargeLimit = 80;
    bool topUpOn = false;
    bool scanning = false;
    int scans = 0;

    void change() { Q_EMIT changed(); }

    MenuBarSources sources() {
        MenuBarSources s;
        s.isCapturing = [this] { return capturing; };
        s.capture = [this](CaptureMode mode) { captures.push_back(mode); };
        s.take = [this] { return take; };
        s.togglePause = [this] {
            ++pauseToggles;
            if (take) take->phase = take->isPaused() ? RecordingSession::Phase::recording : RecordingSession::Phase::paused;
            change();
        };
        s.stopTake = [this] {
            ++stops;
            take.reset();
            change();
        };
        s.startRecordingSetup = [this] { ++setupsStarted; };
        s.recentItems = [this](int limit) {
            auto out = recent;
            if (static_cast<int>(out.size()) > limit) out.resize(limit);
            return out;
        };
        s.openCapture = [this](const CaptureItem& item) { opened.push_back(item.id); };
        s.openCapturePage = [this] { ++capturePagesOpened; };
        s.keepAwakeOn = [this] { return keepAwakeOn; };
        s.batteryState = [this] { return battery; };
        s.batteryStatusLine = [this] { return statusLine; };
        s.helperState = [this] { return helper; };
        s.helperChargingStopped = [this] { return chargingStopped; };
        s.menuBarShows = [this] { return shows; };
        s.chargeLimitOn = [this] { return limitOn; };
        s.topUpOn = [this] { return topUpOn; };
        s.topUp = [this] {
            limitOn = true;
            topUpOn = true;
            change();
        };
        s.cancelTopUp = [this] {
            topUpOn = false;
            change();
        };
        s.isScanning = [this] { return scanning; };
        s.forceScan = [this] { ++scans; };
        s.observed = {this};
        return s;
    }

Q_SIGNALS:
    void changed();
};

struct MenuBarFixture : ::testing::Test {
    VirtualMainLoop loop;
    SimSystemPermissions system;
    std::unique_ptr<PermissionCenter> center;
    AppNavigator navigator;
    MemoryUserDefaults defaults;
    std::unique_ptr<AppSettingsStore> appSettings;
    bool trackpad = false;
    bool battery = true;
    std::map<ToolID, std::unique_ptr<TestStore>> stores;
    std::unique_ptr<ToolDirectory> directory;
    FakeMenuBarStores fake;
    MenuBarSources sources;

    void SetUp() override {
        using Kind = SimSystemPermissions::Kind;
        for (Kind k : {Kind::accessibility, Kind::screenRecording, Kind::inputMonitoring}) system.setAllowed(k, true);
        system.relaunch();
        PermissionCenter::Services services{&system, &loop, nullptr, [] { return true; },
                                            [](std::function<void()> job) { job(); }};
        center = std::make_unique<PermissionCenter>(services);
        appSettings = std::make_unique<AppSettingsStore>(defaults, AppSettings{});
        ToolDirectory::Members members;
        members.navigator = &navigator;
        members.permissions = center.get();
        members.appSettings = appSettings.get();
        members.clock = &loop.clock();
        members.machine.hasTrackpad = [this] { return trackpad; };
        members.machine.readsBattery = [this] { return battery; };
        directory = std::make_unique<ToolDirectory>(members);
        directory->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        sources = fake.sources();
    }

    // A stand-in store with an on/off switch joins the directory.
    TestStore& add(ToolID tool, bool on = false, const std::function<void(ToolHooks&)>& extra = {}) {
        auto& store = stores[tool];
        store = std::make_unique<TestStore>();
        store->on = on;
        ToolHooks hooks = store->switchable();
        if (extra) extra(hooks);
        directory->registerTool(tool, hooks, store.get());
        return *store;
    }
    // A store without a switch.
    void addWithoutSwitch(ToolID tool) {
        auto& store = stores[tool];
        store = std::make_unique<TestStore>();
        directory->registerTool(tool, ToolHooks{}, store.get());
    }
    void addEveryTool() {
        for (ToolID tool : allTools())
            if (parts(tool).empty()) add(tool);
    }
    void updateSettings(const std::function<void(AppSettings&)>& change) {
        AppSettings s = appSettings->settings();
        change(s);
        appSettings->setSettings(s);
    }
};

} // namespace vantrel::testing
