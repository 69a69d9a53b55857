#include "automation/links/url_command_handler.h"

#include "automation/links/link_text.h"
#include "automation/links/links_test_support.h"
#include "kit/base/clock.h"
#include "kit/testing/test_environment.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"

#include <QCoreApplication>
#include <QProcess>
#include <future>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct HandlerTest : ::testing::Test, vantrel::testing::LinkWorld {
    void SetUp() override {
        addSwitchable(ToolID::keepAwake);
        addSwitchable(ToolID::clipboardHistory, true);
        addSwitchable(ToolID::scrollingWindows);
        addPlain(ToolID::diskCleanup);
        addPlain(ToolID::batteryCare);
    }
    void link(const char* text) {
        handler.handle(QString::fromUtf8(text));
        loop.runPending();
    }
};

TEST_F(HandlerTest, HostTableAndLookup) {
    EXPECT_EQ(ToolLinks::hostTable().size(), 36u);
    const std::pair<const char*, std::optional<ToolID>> cases[] = {
        {"awake", ToolID::keepAwake},
        {"AWAKE", ToolID::keepAwake},
        {"keepawake", ToolID::keepAwake},
        {"screenshots", ToolID::capture},
        {"colour", ToolID::colorPicker},
        {"windows", ToolID::scrollingWindows},
        {"nothing", std::nullopt},
    };
    for (const auto& [host, tool] : cases) EXPECT_EQ(ToolLinks::toolForHost(QString::fromUtf8(host)), tool) << host;
}

TEST_F(HandlerTest, OpenLinksOpenThePage) {
    link("vantrel://diskcleanup/open");
    EXPECT_EQ(opened(), SidebarItem::tool(ToolID::diskCleanup));
    link("vantrel://DiskCleanup/OPEN");
    EXPECT_EQ(opened(), SidebarItem::tool(ToolID::diskCleanup));
    link("vantrel://battery/open");
    EXPECT_EQ(opened(), SidebarItem::tool(ToolID::batteryCare));
}

TEST_F(HandlerTest, HeldBackAndUnbuiltToolsTakeNoLinks) {
    // Capture is held back; Hyper Key has no store here.
    link("vantrel://capture/open");
    link("vantrel://hyperkey/on");
    EXPECT_FALSE(opened());
    EXPECT_TRUE(switched.empty());
    EXPECT_EQ(logged, (std::vector<QString>{"Unknown link: vantrel://capture/open", "Unknown link: vantrel://hyperkey/on"}));
    const auto names = handler.toolLinkNames();
    EXPECT_TRUE(names.count("awake"));
    EXPECT_TRUE(names.count("windows"));
    EXPECT_FALSE(names.count("capture"));
    EXPECT_FALSE(names.count("hyperkey"));
    // A page that holds parts is offered while one of its parts is.
    EXPECT_TRUE(names.count("windowmanager"));
    EXPECT_FALSE(names.count("mouseandcursor"));
}

TEST_F(HandlerTest, SwitchingOffNeedsNoQuestion) {
    link("vantrel://clipboard/off");
    EXPECT_EQ(switched, (std::vector<std::pair<ToolID, bool>>{{ToolID::clipboardHistory, false}}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(HandlerTest, SwitchingOnFromOutsideAsksFirst) {
    link("vantrel://AWAKE/ON");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Allow a link to turn on Keep Awake?"));
    EXPECT_TRUE(asked[0].informativeText.startsWith("A link asked Vantrel to turn on Keep Awake. "));
    EXPECT_TRUE(switched.empty());
    answers[0](true);
    EXPECT_EQ(switched, (std::vector<std::pair<ToolID, bool>>{{ToolID::keepAwake, true}}));
}

TEST_F(HandlerTest, RefusedSwitchChangesNothingAndQuietensFurtherLinks) {
    link("vantrel://awake/on");
    answers[0](false);
    link("vantrel://awake/on");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(switched.empty());
    loop.advance(60);
    link("vantrel://awake/on");
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(HandlerTest, KeepAwakeWithLidClosedUsesItsOwnQuestion) {
    handler.setKeepsRunningWithLidClosed([] { return true; });
    link("vantrel://awake/on");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Allow a link to keep your Mac awake?"));
    EXPECT_TRUE(asked[0].informativeText.startsWith(
        "A link asked Vantrel to turn on Keep Awake (your Mac still sleeps when the lid closes). "));
}

TEST_F(HandlerTest, ConfirmedToolLinksSwitchAtOnce) {
    auto parsed = LinkText::parse("vantrel://awake/on");
    EXPECT_TRUE(handler.handleToolLink(*parsed, true));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(switched, (std::vector<std::pair<ToolID, bool>>{{ToolID::keepAwake, true}}));
}

TEST_F(HandlerTest, ToolWithoutSwitchGoesToItsHostHandler) {
    std::vector<QString> battery;
    handler.setHostHandler("battery", [&](const QString& l) { battery.push_back(l); });
    link("vantrel://battery/on");
    EXPECT_EQ(battery, std::vector<QString>{"vantrel://battery/on"});
    // Hosts are matched exactly for registered handlers.
    link("vantrel://Battery/topup");
    EXPECT_EQ(battery.size(), 1u);
    EXPECT_EQ(logged.back(), QStringLiteral("Unknown link: vantrel://Battery/topup"));
    // A later registration replaces the earlier one.
    std::vector<QString> second;
    handler.setHostHandler("battery", [&](const QString& l) { second.push_back(l); });
    link("vantrel://battery/topup");
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(HandlerTest, NotificationLinksFromOutsideAskFirst) {
    std::vector<QString> posted;
    handler.setHostHandler("notify", [&](const QString& l) { posted.push_back(l); });
    link("vantrel://notify?text=Build%20done");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Allow a link to show a notification?"));
    EXPECT_TRUE(posted.empty());
    answers[0](true);
    EXPECT_EQ(posted, std::vector<QString>{"vantrel://notify?text=Build%20done"});
    // An agent's link, whose consent was decided already, is handed on at once.
    EXPECT_TRUE(handler.handleHostLink(*LinkText::parse("vantrel://notify"), true));
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(HandlerTest, AppSoundLinksFromOutsideAskFirst) {
    std::vector<QString> changed;
    handler.setHostHandler("audio", [&](const QString& l) { changed.push_back(l); });
    link("vantrel://audio/app?name=Music&volume=40");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Allow a link to change app sound?"));
    answers[0](false);
    EXPECT_TRUE(changed.empty());
    // Sent by the command-line tool or the MCP server: its consent switches decided already.
    EXPECT_TRUE(handler.handleHostLink(*LinkText::parse("vantrel://audio/night?on=1"), true));
    EXPECT_EQ(changed, std::vector<QString>{"vantrel://audio/night?on=1"});
}

TEST_F(HandlerTest, WindowLinks) {
    link("vantrel://windows/on"); // the tool-link step takes it first
    link("vantrel://windows/focus/left");
    link("vantrel://windows/strip");
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], URLCommand::action(StripAction::focusLeft));
    EXPECT_EQ(asked.size(), 1u); // switching scrolling windows on asked
    EXPECT_EQ(logged, std::vector<QString>{"Unknown link: vantrel://windows/strip"});
    // Without anything to carry window commands out, they are unknown links.
    handler.setRun({});
    link("vantrel://windows/focus/left");
    EXPECT_EQ(logged.back(), QStringLiteral("Unknown link: vantrel://windows/focus/left"));
}

TEST_F(HandlerTest, IgnoresTextThatIsNoLinkAndWorksWithoutDirectory) {
    link("not a link");
    EXPECT_TRUE(logged.empty());
    handler.setDirectory(nullptr);
    link("vantrel://awake/on");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(logged, std::vector<QString>{"Unknown link: vantrel://awake/on"});
}

TEST_F(HandlerTest, LinksSetTheChargeOriginWhileHandled) {
    ChargeOrigin current = ChargeOrigin::interactive;
    std::vector<ChargeOrigin> seen;
    handler.setChargeOrigin({[&] { return current; }, [&](ChargeOrigin o) { current = o; }});
    handler.setHostHandler("battery", [&](const QString&) { seen.push_back(current); });
    link("vantrel://battery/topup");
    current = ChargeOrigin::mcp; // another origin in force stays
    link("vantrel://battery/topup");
    EXPECT_EQ(seen, (std::vector<ChargeOrigin>{ChargeOrigin::link, ChargeOrigin::mcp}));
    EXPECT_EQ(current, ChargeOrigin::mcp);
}

TEST(LinkArguments, FindsTheLinkTheAppWasStartedWith) {
    EXPECT_EQ(linkArgument({"Vantrel", "vantrel://awake/open"}), QStringLiteral("vantrel://awake/open"));
    EXPECT_EQ(linkArgument({"Vantrel", "--x", "VANTREL://a"}), QStringLiteral("VANTREL://a"));
    EXPECT_FALSE(linkArgument({"vantrel://first-is-the-program"}));
    EXPECT_FALSE(linkArgument({"Vantrel", "status"}));
}

TEST(LinkPresence, RunningCopyReceivesLinks) {
    const QString runtime = vantrel::testing::makeTempDir("links-run");
    const QString bundle = QStringLiteral("com.example.Vantrel");
    vantrel::testing::LinkWorld world;
    world.addSwitchable(ToolID::clipboardHistory, true);
    RunningApplications apps(runtime);

    EXPECT_EQ(forwardLinkToRunningCopy(apps, bundle, "vantrel://clipboard/off").kind,
              LinkForwarding::Kind::noCopy); // no copy runs: this one starts with the link itself

    QProcess owner; // a live process to own the copy's pid
    owner.start("/bin/sleep", {"60"});
    ASSERT_TRUE(owner.waitForStarted());
    PresenceServer server(apps.presenceFolder(bundle), world.loop, owner.processId());
    ASSERT_TRUE(server.listen());
    world.handler.listenOn(server);

    auto pump = [&](std::future<LinkForwarding>& f) {
        const SystemClock clock;
        const double end = clock.uptime() + 10;
        while (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready && clock.uptime() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            world.loop.runPending();
        }
        world.loop.runPending();
        return f.get();
    };
    auto send = [&](const QString& l) {
        auto f = std::async(std::launch::async, [&, l] { return forwardLinkToRunningCopy(apps, bundle, l); });
        return pump(f);
    };
    EXPECT_EQ(send("vantrel://clipboard/off").kind, LinkForwarding::Kind::delivered);
    EXPECT_EQ(world.switched, (std::vector<std::pair<ToolID, bool>>{{ToolID::clipboardHistory, false}}));
    // Every refusal says why, and none reaches the copy as another request.
    for (const QString& bad : QStringList{QStringLiteral("no link"), QStringLiteral("vantrel://clipboard/on\nterminate"),
                               QStringLiteral("vantrel://clipboard/on/") + QString(5000, 'a')}) {
        const LinkForwarding result = send(bad);
        EXPECT_EQ(result.kind, LinkForwarding::Kind::refused) << qPrintable(bad.left(40));
        EXPECT_FALSE(result.reason.isEmpty());
    }
    EXPECT_EQ(world.switched.size(), 1u);
    EXPECT_TRUE(server.isListening());

    server.close();
    owner.kill();
    owner.waitForFinished();
}

} // namespace
