#include "tools/auto_quit/core/auto_quit_observers.h"

#include "tools/auto_quit/core/auto_quit_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AutoQuitMac;

WorkspaceApp app(const QString& bundleID, const QString& path = {}, ActivationPolicy policy = ActivationPolicy::regular) {
    WorkspaceApp a;
    a.pid = 1;
    a.bundleIdentifier = bundleID;
    a.bundlePath = path;
    a.activationPolicy = policy;
    return a;
}

TEST(AutoQuitObservers, ReasonsAnAppIsNeverManaged) {
    AutoQuitObservers observers(nullptr, nullptr, testing::kOwnBundleID);
    struct Case {
        WorkspaceApp app;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {app(""), "it has no bundle ID"},
        {app(testing::kOwnBundleID, "/System/Library/X.app"), "it's Vantrel"},
        {app("com.apple.finder"), "it's part of macOS"},
        {app("com.example.menu", {}, ActivationPolicy::accessory), "it runs in the background"},
        {app("com.apple.TextEdit", "/System/Applications/TextEdit.app"), std::nullopt},
        {app("com.apple.thing", "/System/Library/CoreServices/Thing.app"), "it's part of macOS"},
        {app("com.example.helper", "/Applications/Big.app/Contents/Helpers/Small.app"), "it's a helper of another app"},
        {app("com.example.plain", "/Applications/Plain.app"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.app.bundleIdentifier + QStringLiteral(" ") + c.app.bundlePath).toStdString());
        EXPECT_EQ(observers.unmanagedReason(c.app), c.reason);
    }
    EXPECT_EQ(observers.unmanagedReason(QStringLiteral("com.example.x"), std::nullopt), std::nullopt);
    EXPECT_EQ(observers.unmanagedReason(QStringLiteral("com.apple.dock"), std::nullopt), QStringLiteral("it's part of macOS"));
    EXPECT_EQ(observers.unmanagedReason(QStringLiteral("com.example.x"), QStringLiteral("/usr/local/X.app")), QStringLiteral("it's part of macOS"));
}

TEST(AutoQuitObservers, StartsOnceStopsAndDeliversEvents) {
    AutoQuitMac mac(nlohmann::json::parse(R"({"apps": [{"pid": 5, "name": "A", "bundleId": "com.example.a"}]})"));
    AutoQuitObservers observers(&mac.windows, &mac.session, testing::kOwnBundleID);
    std::vector<AutoQuitObservers::SessionChange> sessions;
    int appEvents = 0;
    observers.onSession = [&](auto e) { sessions.push_back(e); };
    observers.onApp = [&](auto, const WorkspaceApp&) { ++appEvents; };
    observers.start();
    observers.start();
    EXPECT_EQ(observers.observerCount(), 9u);
    EXPECT_EQ(mac.session.observerCount(), 8u);
    mac.session.post(SessionEvent::sessionResigned);
    mac.windows.activate(5);
    mac.loop.runPending();
    EXPECT_EQ(sessions, std::vector{AutoQuitObservers::SessionChange::resigned});
    EXPECT_EQ(appEvents, 1);
    observers.stop();
    EXPECT_EQ(mac.session.observerCount(), 0u);
    mac.session.post(SessionEvent::willSleep);
    EXPECT_EQ(sessions.size(), 1u);
    observers.start();
    EXPECT_EQ(mac.session.observerCount(), 8u);
}

TEST(AutoQuitObservers, ManageableAppsAreOnePerBundleSortedByName) {
    AutoQuitMac mac(nlohmann::json::parse(R"({"apps": [
        {"pid": 1, "name": "Zed", "bundleId": "com.example.zed"},
        {"pid": 2, "name": "alpha", "bundleId": "com.example.alpha"},
        {"pid": 3, "name": "Zed", "bundleId": "com.example.zed"},
        {"pid": 4, "name": "Finder", "bundleId": "com.apple.finder"},
        {"pid": 5, "name": "Bar", "bundleId": "com.example.bar", "policy": "accessory"}]})"));
    AutoQuitObservers observers(&mac.windows, nullptr, testing::kOwnBundleID);
    const auto apps = observers.manageableRunningApps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].name, "alpha");
    EXPECT_EQ(apps[1].pid, 1);
}

} // namespace
} // namespace vantrel
