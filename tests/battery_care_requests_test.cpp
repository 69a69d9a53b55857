// End-to-end: Battery Care requests from outside the app, decided by the real
// Vantrel against the real VantrelChargeHelper (`--sim`) of a simulated Mac:
// the `vantrel` command, an AI agent through `vantrel mcp`, and vantrel://
// battery links with the app's link alert. The administrator's policy is set
// by this test's own Battery Care client, the one the Unattended Changes
// block runs, with the administrator's answer scripted. The helper keeps no
// record of who asked, so the origin a change carried is shown by a policy
// that admits only that origin.

#include "e2e_support.h"

#include "kit/base/qt_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/core/property_list.h"
#include "platform/power/battery_state.h"
#include "platform/process/proc_folder.h"
#include "platform/sim/sim_shared_state.h"
#include "shared/charge/charge_vocabulary.h"
#include "tools/battery_care/services/battery_helper_client.h"
#include "tools/battery_care/services/helper_transport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::e2e;
using Json = nlohmann::json;

namespace {

// The app's clock runs ten times faster: the minute of refusals after
// "Don't Allow" lasts six seconds.
constexpr double kClockRate = 10;
constexpr qint64 kRefusalWindowMs = qint64(60 * 1000 / kClockRate);

const QString kAdministratorRefusal = QStringLiteral(
    "An administrator hasn't allowed this. They can allow it in Vantrel \u203A Battery Care \u203A Settings \u203A "
    "Unattended Changes.");
const QString kUserRefusal = QStringLiteral(
    "The user hasn't allowed this. They can turn it on in Vantrel \u203A Battery Care \u203A For Developers and AI Agents.");
const QString kScriptName = QStringLiteral("nightly build script");
const QString kAgentName = QStringLiteral("Test Agent");

template <class F>
bool waitFor(F&& done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool running(std::int64_t pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
    const auto stat = ProcFolder().stat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

std::string str(const QString& text) { return text.toStdString(); }

struct Output {
    int status = -1;
    QString out, err;
};

struct LogEntry {
    QString agent, action;
    bool allowed = false;
    bool operator==(const LogEntry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LogEntry& e) {
    return os << '{' << e.agent.toStdString() << " | " << e.action.toStdString() << " | " << (e.allowed ? "allowed" : "refused")
              << '}';
}

// Agent actions newest first, as the app keeps them on disk.
std::vector<LogEntry> agentLog() {
    QFile file(applicationSupport() + "/agent-actions.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const Json list = Json::parse(file.readAll().toStdString(), nullptr, false);
    std::vector<LogEntry> out;
    if (!list.is_array()) return out;
    for (const Json& e : list)
        out.push_back({QString::fromStdString(e.value("agent", std::string())), QString::fromStdString(e.value("action", std::string())),
                       e.value("allowed", false)});
    return out;
}

// What the Battery Care settings of the app's defaults hold (the app writes them as it quits).
void storeAgentPermissions(const QStringList& permissions) {
    Json settings = Json::object();
    settings["agentPermissions"] = Json::array();
    for (const QString& p : permissions) settings["agentPermissions"].push_back(p.toStdString());
    QVariantMap domain;
    domain.insert("batteryCareSettings", QByteArray::fromStdString(settings.dump()));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

class BatteryRequests : public ::testing::Test {
protected:
    void SetUp() override {
        // A short root: the helper's socket path must fit a socket address.
        root = vantrel::testing::makeTempDir("requests");
        ::chmod(QFile::encodeName(root).constData(), 0700);
        scenario = qEnvironmentVariable("XDG_DATA_HOME") + "/requests-mac.json";
        writeScenario({});
        qputenv("VANTREL_SIM_ROOT", root.toLocal8Bit());
        qputenv("VANTREL_SIM", scenario.toLocal8Bit());
        shared = std::make_unique<SimSharedState>(root + "/shared-state.json");
        BatteryState b;
        b.percent = 70;
        b.hardwarePercent = 70;
        b.isPluggedIn = true;
        b.isCharging = true;
        b.maxCapacity = b.designCapacity = 5000;
        shared->update([&](Json& s) {
            s["power"]["battery"] = b.toJson();
            s["smc"]["keys"] = Json{{"CHTE", 4}, {"CHIE", 1}, {"ACLC", 1}};
            s["serviceManager"]["status"] = "enabled"; // installed and allowed in Login Items
        });
        service = std::make_unique<SimChargeHelperService>(*shared, root, chargeServiceName(),
                                                           QStringLiteral(VANTREL_BIN_DIR) + "/VantrelChargeHelper");
        authorizations = std::make_unique<SimChargeAuthorizations>(*shared);
        client = std::make_unique<BatteryHelperClient>(loop, *service, *authorizations,
                                                       std::make_unique<SocketHelperTransport>(loop, *service),
                                                       chargeBundleIdentifier(), "0");
        BatteryHelperClient::resetProcessMemory();
        // The user turned charge control on at 80% at the Mac.
        asThisTest();
        ChargeConfig config;
        config.isOn = true;
        config.limit = 80;
        const auto reply = await<std::optional<HelperReply>>([&](auto cb) { client->apply(config, ChargeOrigin::interactive, true, cb); });
        ASSERT_TRUE(reply && reply->ok) << client->lastProblem().value_or("").toStdString();
        asTheApp();
    }
    void TearDown() override {
        client.reset();
        if (const auto pid = helperPid(); running(pid)) ::kill(pid_t(pid), SIGKILL);
        qunsetenv("VANTREL_SIM");
        qunsetenv("VANTREL_SIM_ROOT");
    }

    void writeScenario(const Json& alertAnswers) {
        Json s{{"clock", {{"rate", kClockRate}}}};
        if (!alertAnswers.empty()) s["alerts"] = Json{{"answers", alertAnswers}};
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(s.dump()));
    }

    template <class T, class Call>
    T await(Call&& call) {
        std::optional<T> out;
        call([&](T v) { out = std::move(v); });
        EXPECT_TRUE(waitFor([&] { return out.has_value(); }));
        return out ? std::move(*out) : T{};
    }

    // The helper admits one app executable: this test's client, or the real Vantrel.
    void admit(const QString& executable) {
        shared->update([&](Json& s) { s["serviceManager"]["appExecutable"] = QFileInfo(executable).canonicalFilePath().toStdString(); });
    }
    void asThisTest() { admit(QCoreApplication::applicationFilePath()); }
    void asTheApp() {
        client->dropConnection();
        admit(appPath());
    }

    // The administrator at the Unattended Changes block, answering the prompt with `answer`.
    std::optional<HelperStatus> administer(const AutomationPolicy& policy, const char* answer) {
        asThisTest();
        shared->update([&](Json& s) { s["authority"]["answers"] = Json::array({answer}); });
        auto status = await<std::optional<HelperStatus>>([&](auto cb) { client->setPolicy(policy, cb); });
        asTheApp();
        return status;
    }

    Json state() const { return shared->read(); }
    std::int64_t helperPid() const { return state()["serviceManager"].value("helperPid", std::int64_t(0)); }
    std::size_t prompts() const { return state()["authority"].value("prompts", Json::array()).size(); }
    Json helperConfig() const {
        QFile f(root + "/var/lib/Vantrel/ChargeHelper/state.json");
        if (!f.open(QIODevice::ReadOnly)) return Json::object();
        const Json s = Json::parse(f.readAll().toStdString(), nullptr, false);
        return s.is_object() ? s.value("config", Json::object()) : Json::object();
    }
    std::int64_t helperLimit() const { return helperConfig().value("limit", std::int64_t(0)); }
    bool helperTopUp() const { return helperConfig().value("topUp", false); }
    int awakeHolds(const QString& name) const {
        int n = 0;
        for (const Json& a : state()["power"].value("assertions", Json::array()))
            if (a.value("name", std::string()) == name.toStdString()) ++n;
        return n;
    }

    QStringList appEnvironment() const { return {"VANTREL_SIM=" + scenario, "VANTREL_SIM_ROOT=" + root}; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
        env.insert("VANTREL_CLIENT", kScriptName);
        return env;
    }

    Output cli(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(commandPath(), args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    struct ToolAnswer {
        QString text;
        bool isError = true;
    };
    // One `vantrel mcp` session: the agent introduces itself, then calls one tool.
    ToolAnswer mcp(const char* tool, const Json& arguments) const {
        const Json init{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                        {"params", {{"protocolVersion", "2024-11-05"}, {"clientInfo", {{"name", kAgentName.toStdString()}}}}}};
        const Json call{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}};
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(commandPath(), {"mcp"});
        p.waitForStarted(10000);
        p.write(QByteArray::fromStdString(init.dump() + "\n" + call.dump() + "\n"));
        p.closeWriteChannel();
        p.waitForFinished(30000);
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const Json reply = Json::parse(line.toStdString(), nullptr, false);
            if (!reply.is_object() || reply.value("id", 0) != 2 || !reply.contains("result")) continue;
            const Json& result = reply["result"];
            return {QString::fromStdString(result["content"][0].value("text", std::string())), result.value("isError", true)};
        }
        return {"(no answer)", true};
    }

    // A link opened from another program: a second Vantrel hands it to the running one.
    void openLink(const QString& link) const {
        QProcess p;
        QProcessEnvironment env = environment();
        env.insert("VANTREL_SIM", scenario);
        env.insert("VANTREL_SIM_ROOT", root);
        p.setProcessEnvironment(env);
        p.start(appPath(), {link});
        p.waitForFinished(20000);
        EXPECT_EQ(p.exitCode(), 0) << link.toStdString() << ": " << p.readAllStandardError().toStdString();
    }

    // The alerts the app has echoed so far, once its standard error has been read.
    static int alertsShown(AppRun& app, const QString& title, int atLeast = 0) {
        const auto count = [&] { return int(app.allStderr().count("alert: " + title + " | ")); };
        waitFor([&] { return count() >= atLeast; }, 5000);
        app.process().waitForReadyRead(200);
        return count();
    }

    QString root, scenario;
    std::unique_ptr<SimSharedState> shared;
    QtMainLoop loop;
    std::unique_ptr<SimChargeHelperService> service;
    std::unique_ptr<SimChargeAuthorizations> authorizations;
    std::unique_ptr<BatteryHelperClient> client;
};

// --- the command line and MCP under the administrator's policy ----------------

TEST_F(BatteryRequests, CommandAndAgentChargeRequestsFollowTheAdministratorsPolicy) {
    const QString topUpLink = "vantrel://battery/topup";
    // --- the empty policy: every unattended charge request is refused, logged, and changes nothing
    {
        AppRun app({}, appEnvironment());
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        const Output topUp = cli({"battery", "top-up"});
        EXPECT_EQ(topUp.status, 1);
        EXPECT_EQ(str(topUp.err), str(kAdministratorRefusal + "\n"));
        const Output limit = cli({"battery", "limit", "85"});
        EXPECT_EQ(limit.status, 1);
        EXPECT_EQ(str(limit.err), str(kAdministratorRefusal + "\n"));
        const ToolAnswer agentTopUp = mcp("top_up", Json::object());
        EXPECT_TRUE(agentTopUp.isError);
        EXPECT_EQ(str(agentTopUp.text), str(kAdministratorRefusal));
        const ToolAnswer agentLimit = mcp("set_charge_limit", {{"percent", 85}});
        EXPECT_TRUE(agentLimit.isError);
        EXPECT_EQ(str(agentLimit.text), str(kAdministratorRefusal));
        app.terminate();
        ASSERT_TRUE(app.waitFinished());
    }
    EXPECT_EQ(agentLog(), (std::vector<LogEntry>{{kAgentName, "vantrel://battery/limit/85", false},
                                                 {kAgentName, topUpLink, false},
                                                 {kScriptName, "vantrel://battery/limit/85", false},
                                                 {kScriptName, topUpLink, false}}));
    EXPECT_EQ(helperLimit(), 80);
    EXPECT_FALSE(helperTopUp());

    // --- the administrator declines the prompt: the policy stays empty
    AutomationPolicy forCommand;
    forCommand.allowed[ChargeOrigin::cli] = {ChargeAction::topUp, ChargeAction::setLimit};
    EXPECT_FALSE(administer(forCommand, "denied"));
    // --- then allows the command to top up and set the limit
    const auto granted = administer(forCommand, "granted");
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->policy, forCommand);
    {
        AppRun app({}, appEnvironment());
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        const std::size_t promptsBefore = prompts();
        const Output limit = cli({"battery", "limit", "85"});
        EXPECT_EQ(limit.status, 0) << limit.err.toStdString();
        EXPECT_EQ(str(limit.out), str("Asked Vantrel to hold the battery at 85%.\n"));
        // Only the command may change charging: the helper took it, so it came tagged `cli`.
        EXPECT_TRUE(waitFor([&] { return helperLimit() == 85; })) << app.allStderr().toStdString();
        const Output topUp = cli({"battery", "top-up"});
        EXPECT_EQ(topUp.status, 0) << topUp.err.toStdString();
        EXPECT_TRUE(waitFor([&] { return helperTopUp(); })) << app.allStderr().toStdString();
        EXPECT_EQ(helperLimit(), 85);
        // The agent isn't the command: still refused, and nothing reaches the helper.
        const ToolAnswer agentLimit = mcp("set_charge_limit", {{"percent", 90}});
        EXPECT_TRUE(agentLimit.isError);
        EXPECT_EQ(str(agentLimit.text), str(kAdministratorRefusal));
        // Nobody was asked for an administrator's approval on the way.
        EXPECT_EQ(prompts(), promptsBefore);
        app.terminate();
        ASSERT_TRUE(app.waitFinished());
    }
    EXPECT_EQ(helperLimit(), 85);
    std::vector<LogEntry> log = agentLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<LogEntry>(log.begin(), log.begin() + 3),
              (std::vector<LogEntry>{{kAgentName, "vantrel://battery/limit/90", false},
                                     {"The vantrel command", "top_up", true},
                                     {"The vantrel command", "set_charge_limit", true}}));

    // --- the administrator allows agents to set the limit, and takes it from the command
    AutomationPolicy forAgents;
    forAgents.allowed[ChargeOrigin::mcp] = {ChargeAction::setLimit};
    ASSERT_TRUE(administer(forAgents, "granted"));
    {
        AppRun app({}, appEnvironment());
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        const ToolAnswer agentLimit = mcp("set_charge_limit", {{"percent", 90}});
        EXPECT_FALSE(agentLimit.isError) << agentLimit.text.toStdString();
        EXPECT_EQ(str(agentLimit.text), str("Asked Vantrel to hold the battery at 90%; its charging helper does it."));
        EXPECT_TRUE(waitFor([&] { return helperLimit() == 90; })) << app.allStderr().toStdString();
        const Output limit = cli({"battery", "limit", "75"});
        EXPECT_EQ(limit.status, 1);
        EXPECT_EQ(str(limit.err), str(kAdministratorRefusal + "\n"));
        app.terminate();
        ASSERT_TRUE(app.waitFinished());
    }
    EXPECT_EQ(helperLimit(), 90);
    log = agentLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<LogEntry>(log.begin(), log.begin() + 2),
              (std::vector<LogEntry>{{kScriptName, "vantrel://battery/limit/75", false},
                                     {"An AI agent (MCP)", "set_charge_limit", true}}));
}

// --- keep_awake: the user's own agent permission, not the administrator's policy -----

TEST_F(BatteryRequests, KeepAwakeFromTheCommandAndAgentsNeedsTheKeepAwakePermission) {
    const QString link = "vantrel://battery/keepawake?minutes=45&reason=Build";
    const QString hold = "Vantrel: Build";
    // Charging changes allowed to both: keep_awake still isn't.
    AutomationPolicy everything;
    for (ChargeOrigin o : {ChargeOrigin::cli, ChargeOrigin::mcp}) everything.allowed[o] = {ChargeAction::topUp, ChargeAction::setLimit};
    ASSERT_TRUE(administer(everything, "granted"));
    storeAgentPermissions({});
    {
        AppRun app({}, appEnvironment());
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        const Output command = cli({"run", "open_link", "url=" + link});
        EXPECT_EQ(command.status, 1);
        EXPECT_EQ(str(command.err), str(kUserRefusal + "\n"));
        const ToolAnswer agent = mcp("keep_awake", {{"minutes", 45}, {"reason", "Build"}});
        EXPECT_TRUE(agent.isError);
        EXPECT_EQ(str(agent.text), str("The user hasn't allowed keep_awake. They can turn it on in Vantrel \u203A Battery Care \u203A "
                              "For Developers and AI Agents."));
        EXPECT_EQ(awakeHolds(hold), 0);
        app.terminate();
        ASSERT_TRUE(app.waitFinished());
    }
    EXPECT_EQ(agentLog(), (std::vector<LogEntry>{{kScriptName, link, false}}));

    // The user turns on "keep_awake" for agents.
    storeAgentPermissions({"keep_awake"});
    {
        AppRun app({}, appEnvironment());
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        const Output command = cli({"run", "open_link", "url=" + link});
        EXPECT_EQ(command.status, 0) << command.err.toStdString();
        EXPECT_TRUE(waitFor([&] { return awakeHolds(hold) == 1; })) << app.allStderr().toStdString();
        // The same reason from an agent renews the hold rather than adding one.
        const ToolAnswer agent = mcp("keep_awake", {{"minutes", 45}, {"reason", "Build"}});
        EXPECT_FALSE(agent.isError) << agent.text.toStdString();
        EXPECT_EQ(str(agent.text), str("Keeping the Mac awake for 45 minutes."));
        EXPECT_TRUE(waitFor([&] { return agentLog().size() == 3; }));
        EXPECT_EQ(awakeHolds(hold), 1);
        app.terminate();
        ASSERT_TRUE(app.waitFinished());
    }
    EXPECT_EQ(agentLog(), (std::vector<LogEntry>{{"An AI agent (MCP)", "keep_awake", true},
                                                 {"The vantrel command", "keep_awake", true},
                                                 {kScriptName, link, false}}));
}

// --- links: the app's alert, answered both ways, and the minute after "Don't Allow" -----

TEST_F(BatteryRequests, ALinkIsAskedAndAfterDontAllowEveryLinkIsRefusedForAMinute) {
    // The administrator lets links set the limit; a person still answers each one.
    AutomationPolicy forLinks;
    forLinks.allowed[ChargeOrigin::link] = {ChargeAction::setLimit};
    ASSERT_TRUE(administer(forLinks, "granted"));
    writeScenario(Json::array({0, 1})); // "Don't Allow", then "Allow"
    const QString title = "Allow a link to change charging?";
    const QString keepAwakeTitle = "Allow a link to keep your Mac awake?";
    const QString linkAgent = "A vantrel:// link";

    AppRun app({}, appEnvironment());
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    // Asked, and refused by the person.
    openLink("vantrel://battery/limit/85");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 1; })) << app.allStderr().toStdString();
    QElapsedTimer sinceRefusal;
    sinceRefusal.start();
    EXPECT_EQ(alertsShown(app, title, 1), 1);
    EXPECT_TRUE(app.allStderr().contains(
        "alert: " + title + " | A link asked Vantrel to hold the battery at 85%. Links can come from any app or web page, "
                            "so only allow this if you started it. Charging changes also need an administrator to allow "
                            "links in Battery Care \u203A Settings \u203A Unattended Changes.\n"))
        << app.allStderr().toStdString();
    EXPECT_EQ(agentLog().front(), (LogEntry{linkAgent, "set_charge_limit", false}));

    // Within the minute: refused without asking, whatever the link asks for.
    openLink("vantrel://battery/limit/90");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 2; })) << app.allStderr().toStdString();
    openLink("vantrel://battery/keepawake?minutes=5");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 3; })) << app.allStderr().toStdString();
    ASSERT_LT(sinceRefusal.elapsed(), kRefusalWindowMs) << "the machine was too slow to show the refusal window";
    EXPECT_EQ(alertsShown(app, title), 1);
    EXPECT_EQ(alertsShown(app, keepAwakeTitle), 0);
    EXPECT_EQ(agentLog().front(), (LogEntry{linkAgent, "keep_awake", false}));
    EXPECT_EQ(awakeHolds("Vantrel: a link"), 0);

    // After the minute: asked again, and allowed.
    while (sinceRefusal.elapsed() < kRefusalWindowMs + 500) QThread::msleep(50);
    openLink("vantrel://battery/LIMIT/90");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 4; })) << app.allStderr().toStdString();
    EXPECT_EQ(alertsShown(app, title, 2), 2);
    EXPECT_EQ(agentLog().front(), (LogEntry{linkAgent, "set_charge_limit", true}));
    // Only links may set the limit: the helper took it, so it came tagged `link`.
    EXPECT_TRUE(waitFor([&] { return helperLimit() == 90; })) << app.allStderr().toStdString();

    // After "Allow" the next link is asked at once (and refused: the scripted answers are used up).
    openLink("vantrel://battery/keepawake?minutes=0.5");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 5; })) << app.allStderr().toStdString();
    EXPECT_EQ(alertsShown(app, keepAwakeTitle, 1), 1);
    EXPECT_TRUE(app.allStderr().contains("alert: " + keepAwakeTitle + " | A link asked Vantrel to keep your Mac awake for 1 minutes."))
        << app.allStderr().toStdString();
    EXPECT_EQ(agentLog().front(), (LogEntry{linkAgent, "keep_awake", false}));
    EXPECT_EQ(awakeHolds("Vantrel: a link"), 0);

    // The policy doesn't let links top up: refused and logged without asking.
    openLink("vantrel://battery/topup");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 6; })) << app.allStderr().toStdString();
    EXPECT_EQ(agentLog().front(), (LogEntry{linkAgent, "top_up", false}));
    EXPECT_EQ(alertsShown(app, title), 2);
    EXPECT_FALSE(helperTopUp());

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(helperLimit(), 90);
    EXPECT_EQ(agentLog().size(), 6u);
}

// --- bad input -------------------------------------------------------------------

TEST_F(BatteryRequests, LimitLinksOutsideFiftyToAHundredOrNotANumberChangeNothing) {
    AutomationPolicy forLinks;
    forLinks.allowed[ChargeOrigin::link] = {ChargeAction::setLimit};
    ASSERT_TRUE(administer(forLinks, "granted"));
    writeScenario(Json::array({1})); // "Allow", should anything ask
    const QString title = "Allow a link to change charging?";

    AppRun app({}, appEnvironment());
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    for (const char* link : {"vantrel://battery/limit/49", "vantrel://battery/limit/101", "vantrel://battery/limit/eighty",
                             "vantrel://battery/limit", "vantrel://battery/limit/85.5", "vantrel://battery/limit/-80",
                             "vantrel://battery/limit/%2085"})
        openLink(link);
    // A good link after them: once it is handled, the bad ones were too.
    openLink("vantrel://battery/limit/50");
    ASSERT_TRUE(waitFor([&] { return agentLog().size() == 1; })) << app.allStderr().toStdString();
    EXPECT_TRUE(waitFor([&] { return helperLimit() == 50; })) << app.allStderr().toStdString();
    EXPECT_EQ(alertsShown(app, title, 1), 1);
    EXPECT_TRUE(app.allStderr().contains("A link asked Vantrel to hold the battery at 50%.")) << app.allStderr().toStdString();
    EXPECT_EQ(agentLog(), (std::vector<LogEntry>{{"A vantrel:// link", "set_charge_limit", true}}));
    // The command refuses such limits before the app hears of them.
    for (const char* bad : {"49", "101", "eighty"}) {
        const Output limit = cli({"battery", "limit", bad});
        EXPECT_EQ(limit.status, 2) << bad;
        EXPECT_EQ(str(limit.err), str("Give a limit from 50 to 100.\n")) << bad;
    }
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(helperLimit(), 50);
    EXPECT_EQ(agentLog().size(), 1u);
}

} // namespace
