#include "tools/battery_care/services/battery_helper_client.h"

#include "kit/base/qt_main_loop.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/power/battery_state.h"
#include "platform/sim/sim_shared_state.h"
#include "shared/charge/charge_wire.h"
#include "tools/battery_care/services/helper_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <csignal>
#include <deque>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;

// A transport that answers from a script, on the virtual loop.
class ScriptedTransport final : public HelperTransport {
public:
    std::vector<std::pair<HelperMethod, QByteArray>> sent;
    std::deque<HelperOutcome> answers;
    int drops = 0;
    void exchange(HelperMethod method, const QByteArray& body, Done done) override {
        sent.emplace_back(method, body);
        HelperOutcome o;
        if (!answers.empty()) {
            o = answers.front();
            answers.pop_front();
        }
        done(o);
    }
    void drop() override { ++drops; }
};

class NoService final : public ChargeHelperService {
public:
    QString path;
    Status status() const override { return Status::enabled; }
    std::optional<Error> registerHelper() override { return std::nullopt; }
    std::optional<Error> unregisterHelper() override { return std::nullopt; }
    void openLoginItems() override {}
    QString socketPath() const override { return path; }
    std::uint32_t helperUid() const override { return ::geteuid(); }
    void ensureRunning() override {}
    std::optional<bool> legacyProgramIsMissing() const override { return std::nullopt; }
    bool appLocationIsTrusted() const override { return true; }
};

class NoAuthorizations final : public ChargeAuthorizations {
public:
    std::optional<QByteArray> create() override { return QByteArray(32, 'f'); }
    Answer extend(const QByteArray&, const QString&, const QString&) override { return Answer::denied; }
    void release(const QByteArray&, bool) override {}
};

HelperOutcome hello(const QString& build, bool ok = true, std::optional<HelperError> error = {}) {
    HelperReply r;
    r.ok = ok;
    r.error = error;
    if (ok) r.hello = HelloReply{4, build, false};
    return {false, r};
}

TEST(BatteryHelperClient, HandshakeAsksAnOlderHelperToRestartOncePerBuild) {
    struct Row {
        const char* name;
        std::vector<HelperOutcome> answers;
        bool negotiated;
        std::optional<QString> problem;
        int restarts;
    };
    const HelperOutcome silence{};
    const HelperOutcome restartOk{false, HelperReply::success()};
    const Row rows[] = {
        {"current", {hello("12")}, true, std::nullopt, 0},
        {"older, then updated", {hello("11"), restartOk, hello("12")}, true, std::nullopt, 1},
        {"older twice", {hello("11"), restartOk, hello("11")}, false,
         "The charging helper didn't update. Remove it, then install it again.", 1},
        {"incompatible twice", {hello("", false, HelperError::incompatibleProtocol), restartOk, hello("", false, HelperError::incompatibleProtocol)},
         false, "The charging helper didn't update. Remove it, then install it again.", 1},
        {"signature twice", {HelperOutcome{true, {}}, restartOk, HelperOutcome{true, {}}}, false, "The charging helper isn't answering.", 1},
        {"silent", {silence}, false, "The charging helper isn't answering.", 0},
        {"refused", {hello("", false, HelperError::invalidValue)}, false, "That setting is outside what the charging helper allows.", 0},
    };
    for (const auto& row : rows) {
        BatteryHelperClient::resetProcessMemory();
        VirtualMainLoop loop;
        NoService service;
        NoAuthorizations auth;
        auto transport = std::make_unique<ScriptedTransport>();
        ScriptedTransport* t = transport.get();
        t->answers.assign(row.answers.begin(), row.answers.end());
        BatteryHelperClient client(loop, service, auth, std::move(transport), chargeBundleIdentifier(), "12");
        std::optional<bool> result;
        client.negotiate([&](bool ok) { result = ok; });
        loop.advance(BatteryHelperClient::kRestartPause);
        ASSERT_TRUE(result) << row.name;
        EXPECT_EQ(*result, row.negotiated) << row.name;
        EXPECT_EQ(client.lastProblem(), row.problem) << row.name;
        int restarts = 0;
        for (const auto& [m, b] : t->sent) restarts += m == HelperMethod::restartForUpdate;
        EXPECT_EQ(restarts, row.restarts) << row.name;
    }
}

TEST(BatteryHelperClient, ResendsTheSameBytesOnceAfterTheHelperLostTheHandshake) {
    BatteryHelperClient::resetProcessMemory();
    VirtualMainLoop loop;
    NoService service;
    NoAuthorizations auth;
    auto transport = std::make_unique<ScriptedTransport>();
    ScriptedTransport* t = transport.get();
    HelperReply lost = HelperReply::refusal(HelperError::handshakeRequired);
    HelperReply ok = HelperReply::success();
    ok.status = HelperStatus{};
    t->answers = {hello("12"), {false, lost}, hello("12"), {false, ok}};
    BatteryHelperClient client(loop, service, auth, std::move(transport), chargeBundleIdentifier(), "12");
    std::optional<std::optional<HelperStatus>> got;
    client.status([&](std::optional<HelperStatus> s) { got = s; });
    ASSERT_TRUE(got && *got);
    ASSERT_EQ(t->sent.size(), 4u);
    EXPECT_EQ(t->sent[1], t->sent[3]);
    // A test copy never talks to the helper.
    BatteryHelperClient copy(loop, service, auth, std::make_unique<ScriptedTransport>(), "com.vantrel.Vantrel.debug", "12");
    std::optional<bool> negotiated;
    copy.negotiate([&](bool b) { negotiated = b; });
    EXPECT_EQ(negotiated, false);
    EXPECT_EQ(copy.lastProblem(), "This test copy of Vantrel doesn't use the charging helper.");
}

TEST(BatteryHelperClient, TheGateRunsOneBodyAtATimeInArrivalOrder) {
    std::vector<int> order;
    std::function<void()> firstLeave;
    BatteryHelperClient::serialized([&](std::function<void()> leave) { order.push_back(1); firstLeave = leave; });
    for (int i = 2; i <= 4; ++i)
        BatteryHelperClient::serialized([&order, i](std::function<void()> leave) { order.push_back(i); leave(); });
    EXPECT_EQ(order, std::vector<int>{1});
    firstLeave();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SocketHelperTransport, ARepliesAfterTheTimeOutIsDroppedAndAForeignPeerIsRejected) {
    VirtualMainLoop loop;
    NoService service;
    service.path = testing::makeTempDir("transport") + "/h.sock";
    QLocalServer server;
    ASSERT_TRUE(server.listen(service.path));
    SocketHelperTransport transport(loop, service);
    int calls = 0;
    std::optional<HelperOutcome> outcome;
    transport.exchange(HelperMethod::status, {}, [&](HelperOutcome o) {
        ++calls;
        outcome = o;
    });
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QLocalSocket* peer = server.nextPendingConnection();
    loop.advance(SocketHelperTransport::kTimeout);
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(outcome->reply);
    peer->write(replyFrame(1, encode(HelperReply::success())));
    peer->flush();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(calls, 1); // the late reply found nobody waiting

    class RootHelper final : public ChargeHelperService {
    public:
        explicit RootHelper(QString p) : path(std::move(p)) {}
        QString path;
        Status status() const override { return Status::enabled; }
        std::optional<Error> registerHelper() override { return std::nullopt; }
        std::optional<Error> unregisterHelper() override { return std::nullopt; }
        void openLoginItems() override {}
        QString socketPath() const override { return path; }
        std::uint32_t helperUid() const override { return ::geteuid() + 1; } // someone else must own it
        void ensureRunning() override {}
        std::optional<bool> legacyProgramIsMissing() const override { return std::nullopt; }
        bool appLocationIsTrusted() const override { return true; }
    } foreign(service.path);
    SocketHelperTransport other(loop, foreign);
    std::optional<HelperOutcome> rejected;
    other.exchange(HelperMethod::hello, {}, [&](HelperOutcome o) { rejected = o; });
    ASSERT_TRUE(rejected);
    EXPECT_TRUE(rejected->signatureRejected);
}

// --- with the real helper on a simulated Mac of the test's own ---

template <class F>
bool waitFor(F&& done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

struct SimRig {
    SimRig() : root(testing::makeTempDir("client-sim")), shared(root + "/shared-state.json") {
        ::chmod(root.toLocal8Bit(), 0700);
        qputenv("VANTREL_SIM_ROOT", root.toLocal8Bit());
        BatteryState b;
        b.percent = 70;
        b.hardwarePercent = 70;
        b.isPluggedIn = true;
        b.maxCapacity = b.designCapacity = 5000;
        shared.update([&](Json& s) {
            s["power"]["battery"] = b.toJson();
            s["smc"]["keys"] = Json{{"CHTE", 4}, {"ACLC", 1}};
            s["pmset"]["settings"] = Json{{"c.lowpowermode", 0}};
            s["serviceManager"]["approvalRequired"] = true;
        });
        service = std::make_unique<SimChargeHelperService>(shared, root, chargeServiceName(),
                                                           QCoreApplication::applicationDirPath() + "/VantrelChargeHelper");
        auth = std::make_unique<SimChargeAuthorizations>(shared);
        client = std::make_unique<BatteryHelperClient>(loop, *service, *auth, std::make_unique<SocketHelperTransport>(loop, *service),
                                                       chargeBundleIdentifier(), "0");
    }
    ~SimRig() {
        client.reset();
        const auto pid = shared.read()["serviceManager"].value("helperPid", std::int64_t(0));
        if (pid > 0) ::kill(pid_t(pid), SIGKILL);
    }
    template <class T, class Call>
    T await(Call&& call) {
        std::optional<T> out;
        call([&](T v) { out = std::move(v); });
        EXPECT_TRUE(waitFor([&] { return out.has_value(); }));
        return out ? std::move(*out) : T{};
    }
    void script(const char* key, Json value) {
        shared.update([&](Json& s) { s["authority"][key] = value; });
    }

    QString root;
    SimSharedState shared;
    QtMainLoop loop;
    std::unique_ptr<SimChargeHelperService> service;
    std::unique_ptr<SimChargeAuthorizations> auth;
    std::unique_ptr<BatteryHelperClient> client;
};

TEST(BatteryHelperClientWithHelper, InstallApproveChangeWithTheDialogAndRemove) {
    BatteryHelperClient::resetProcessMemory();
    SimRig rig;
    EXPECT_EQ(BatteryHelperClient::installState(*rig.service), BatteryHelperClient::InstallState::notInstalled);
    rig.shared.update([](Json& s) { s["serviceManager"]["registerErrors"] = Json::array({{{"code", 11}}, {{"code", 12}}, {{"code", 3}, {"description", "No."}}}); });
    using Sentence = std::optional<QString>;
    EXPECT_EQ(rig.await<Sentence>([&](auto cb) { rig.client->install(cb); }), std::nullopt); // code 11: the user denied
    EXPECT_EQ(rig.await<Sentence>([&](auto cb) { rig.client->install(cb); }), std::nullopt); // code 12: already there
    EXPECT_EQ(rig.await<Sentence>([&](auto cb) { rig.client->install(cb); }), QStringLiteral("macOS didn't add the helper: No."));
    EXPECT_EQ(rig.await<Sentence>([&](auto cb) { rig.client->install(cb); }), std::nullopt);
    EXPECT_EQ(BatteryHelperClient::installState(*rig.service), BatteryHelperClient::InstallState::needsApproval);
    EXPECT_EQ(rig.shared.read()["serviceManager"]["loginItemsOpened"], 1);
    rig.shared.update([](Json& s) { s["serviceManager"]["status"] = "enabled"; }); // the user allows it
    EXPECT_EQ(BatteryHelperClient::installState(*rig.service), BatteryHelperClient::InstallState::installed);

    // The helper starts on the first connection.
    const auto status = rig.await<std::optional<HelperStatus>>([&](auto cb) { rig.client->status(cb); });
    ASSERT_TRUE(status) << rig.client->lastProblem().value_or("").toStdString();
    EXPECT_TRUE(status->canStopCharging);

    ChargeConfig config;
    config.isOn = true;
    config.limit = 75;
    rig.script("answers", Json::array({"cancelled"}));
    auto reply = rig.await<std::optional<HelperReply>>([&](auto cb) { rig.client->apply(config, ChargeOrigin::interactive, true, cb); });
    EXPECT_TRUE(reply && !reply->ok);
    EXPECT_TRUE(rig.client->lastNeededAdministrator());
    EXPECT_EQ(rig.client->lastProblem(), "This change needs an administrator's approval, so nothing changed.");
    rig.script("answers", Json::array({"granted"}));
    reply = rig.await<std::optional<HelperReply>>([&](auto cb) { rig.client->apply(config, ChargeOrigin::interactive, true, cb); });
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(reply->status->config->limit, 75);
    const Json prompts = rig.shared.read()["authority"]["prompts"];
    EXPECT_EQ(prompts.back(), "Vantrel wants to change how your battery charges.");

    // Unattended: refused until an administrator allows it.
    config.limit = 85;
    reply = rig.await<std::optional<HelperReply>>([&](auto cb) { rig.client->apply(config, ChargeOrigin::cli, false, cb); });
    EXPECT_EQ(reply->error, HelperError::notAllowedByPolicy);
    AutomationPolicy policy;
    policy.allowed[ChargeOrigin::cli] = {ChargeAction::setLimit};
    EXPECT_TRUE(rig.await<std::optional<HelperStatus>>([&](auto cb) { rig.client->setPolicy(policy, cb); }));
    reply = rig.await<std::optional<HelperReply>>([&](auto cb) { rig.client->apply(config, ChargeOrigin::cli, false, cb); });
    EXPECT_TRUE(reply && reply->ok);

    // Removal hands charging back, takes the state file and the rights, and unregisters.
    const QString stateFile = rig.root + "/var/lib/Vantrel/ChargeHelper/state.json";
    EXPECT_TRUE(QFile::exists(stateFile));
    EXPECT_EQ(rig.await<Sentence>([&](auto cb) { rig.client->remove(false, cb); }), std::nullopt);
    EXPECT_FALSE(QFile::exists(stateFile));
    EXPECT_EQ(rig.shared.read()["smc"]["values"]["CHTE"], "00000000");
    EXPECT_FALSE(rig.shared.read()["authority"]["rights"].contains(rawValue(ChargeRight::charge).toStdString()));
    EXPECT_EQ(BatteryHelperClient::installState(*rig.service), BatteryHelperClient::InstallState::notInstalled);
}

} // namespace
} // namespace vantrel
