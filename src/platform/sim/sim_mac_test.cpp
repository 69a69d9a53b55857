#include "platform/sim/sim_mac.h"
#include "platform/sim/sim_system_profile.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/core/xdg_places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv() {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(SimMac, BuiltInScenarioDescribesALaptop) {
    const SimMac mac(SimMac::builtInScenario(), vantrel::testing::makeTempDir("sim"));
    const MachineProfile& p = mac.profile();
    EXPECT_FALSE(p.modelName.isEmpty());
    EXPECT_FALSE(p.osVersion.isEmpty());
    EXPECT_TRUE(p.batteryPresent);
    ASSERT_FALSE(p.trackpads.empty());
    EXPECT_TRUE(p.trackpads.front().builtIn);
    EXPECT_TRUE(mac.section("folders").is_array());
    EXPECT_TRUE(mac.section("no such section").is_null());
}

TEST(SimMac, ProfileDecodesTolerantly) {
    const Json scenario = Json::parse(R"({
        "machine": {"modelName": "Mac mini", "osVersion": 15, "batteryPresent": "yes", "notch": false,
                    "appearance": "Dark",
                    "trackpads": [{"name": "Magic Trackpad", "builtIn": false}, 7, {"forceTouch": false}]},
        "power": {"level": 80}
    })");
    const SimMac mac(scenario, "/sim");
    const MachineProfile& p = mac.profile();
    EXPECT_EQ(p.modelName, "Mac mini");
    EXPECT_EQ(p.osVersion, MachineProfile().osVersion) << "wrong type keeps the default";
    EXPECT_FALSE(p.batteryPresent);
    EXPECT_FALSE(p.hasNotch);
    EXPECT_EQ(p.appearance, Appearance::dark);
    ASSERT_EQ(p.trackpads.size(), 2u);
    EXPECT_EQ(p.trackpads[0].name, "Magic Trackpad");
    EXPECT_FALSE(p.trackpads[0].builtIn);
    EXPECT_FALSE(p.trackpads[1].forceTouch);
    EXPECT_EQ(mac.section("power").value("level", 0), 80);

    // Not an object at all: an empty scenario with the default profile.
    const SimMac empty(Json::array({1, 2}), "/sim");
    EXPECT_TRUE(empty.section("machine").is_null());
    EXPECT_EQ(empty.profile().modelName, MachineProfile().modelName);
}

TEST(SimMac, LoadTakesTheNamedScenarioOrFallsBackToTheBuiltInOne) {
    const QString dir = vantrel::testing::makeTempDir("scenarios");
    QFile good(dir + "/desktop.json");
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(R"({"machine": {"modelName": "iMac", "batteryPresent": false}})");
    good.close();
    QFile bad(dir + "/bad.json");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[1, 2");
    bad.close();

    {
        ScopedEnv env("VANTREL_SIM", good.fileName());
        QString problem;
        auto mac = SimMac::load(&problem);
        EXPECT_EQ(mac->profile().modelName, "iMac");
        EXPECT_FALSE(mac->profile().batteryPresent);
        EXPECT_TRUE(problem.isEmpty());
    }
    for (const QString& path : QStringList{bad.fileName(), dir + "/missing.json"}) {
        ScopedEnv env("VANTREL_SIM", path);
        QString problem;
        auto mac = SimMac::load(&problem);
        EXPECT_TRUE(mac->profile().batteryPresent) << "built-in scenario";
        EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
    }
    auto builtIn = SimMac::load();
    EXPECT_EQ(builtIn->profile().modelName, SimMac(SimMac::builtInScenario(), "/x").profile().modelName);
    {
        // "default" asks for the simulated Mac with the built-in scenario.
        ScopedEnv env("VANTREL_SIM", "default");
        QString problem;
        EXPECT_EQ(SimMac::load(&problem)->scenario(), SimMac::builtInScenario());
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
}

TEST(SimMac, RootFollowsTheEnvironment) {
    EXPECT_EQ(SimMac::defaultRoot(), qEnvironmentVariable("XDG_DATA_HOME") + "/VantrelSimMac");
    ScopedEnv env("VANTREL_SIM_ROOT", "/srv/sim/");
    EXPECT_EQ(SimMac::defaultRoot(), "/srv/sim");
}

TEST(SimMac, SeedCreatesMissingFoldersAndFilesInsideTheSimulatedMacOnly) {
    const QString root = vantrel::testing::makeTempDir("seed-root");
    const Json scenario = Json::parse(R"({
        "folders": ["/Applications/Safari.app/Contents", "~/Applications/Tool.app", "/tmp/vantrel-seed-escape", 5],
        "files": [
            {"path": "/Library/Preferences/x.txt", "contents": "hello"},
            {"path": "/Applications/Old.txt", "contents": "new text"},
            {"path": "/etc/vantrel-seed-escape", "contents": "no"},
            {"path": "/Applications/../../../../etc/vantrel-seed-escape", "contents": "no"},
            {"contents": "no path"}
        ]
    })");
    QDir().mkpath(root + "/Applications");
    QFile old(root + "/Applications/Old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("user text");
    old.close();

    const SimMac mac(scenario, root);
    const XdgPlaces places(root);
    mac.seed(places);
    EXPECT_TRUE(QFileInfo(root + "/Applications/Safari.app/Contents").isDir());
    EXPECT_TRUE(QFileInfo(root + "/home/Applications/Tool.app").isDir());
    EXPECT_EQ(readFile(root + "/Library/Preferences/x.txt"), "hello");
    EXPECT_EQ(readFile(root + "/Applications/Old.txt"), "user text") << "existing files are never overwritten";
    EXPECT_FALSE(QFileInfo::exists("/tmp/vantrel-seed-escape"));
    EXPECT_FALSE(QFileInfo::exists("/etc/vantrel-seed-escape"));
    mac.seed(places); // a second run changes nothing and does not fail
    EXPECT_EQ(readFile(root + "/Library/Preferences/x.txt"), "hello");
}

TEST(SimSystemProfile, AnswerFromTheProfile) {
    struct Case {
        const char* scenario;
        bool trackpad, battery;
        Appearance appearance;
    };
    const Case cases[] = {
        {R"({"machine": {"batteryPresent": true, "trackpads": [{"name": "Built-in"}], "appearance": "light"}})", true, true,
         Appearance::light},
        {R"({"machine": {"appearance": "dark"}})", false, false, Appearance::dark},
        {R"({})", false, false, Appearance::light},
    };
    for (const Case& c : cases) {
        const SimMac mac(Json::parse(c.scenario), "/sim");
        const SimSystemProfile facts(mac);
        EXPECT_EQ(facts.hasTrackpad(), c.trackpad) << c.scenario;
        EXPECT_EQ(facts.hasBattery(), c.battery) << c.scenario;
        EXPECT_EQ(facts.appearance(), c.appearance) << c.scenario;
    }
}
