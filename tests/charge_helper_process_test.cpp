// The real VantrelChargeHelper, started for a simulated Mac of the test's own:
// socket transport, peer checks, refusals as replies, and what it puts back.

#include "kit/testing/test_environment.h"
#include "shared/charge/charge_messages.h"
#include "shared/charge/charge_wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <csignal>
#include <unistd.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;

QString helperPath() { return QStringLiteral(VANTREL_BIN_DIR "/VantrelChargeHelper"); }

// Waits on real time for something another process does; bounded.
template <class F>
bool waitFor(F&& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class SimHelper {
public:
    explicit SimHelper(const QString& appExecutable) : root(testing::makeTempDir("charge-sim")) {
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        BatteryStateJson();
        write(Json{{"serviceManager", {{"appExecutable", appExecutable.toStdString()}}},
                   {"power", {{"battery", battery}}},
                   {"smc", {{"keys", {{"CHTE", 4}, {"CHIE", 1}, {"ACLC", 1}}}}},
                   {"pmset", {{"settings", {{"c.lowpowermode", 0}}}}}});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTREL_SIM_ROOT", root);
        process.setProcessEnvironment(env);
        process.start(helperPath(), {"--sim"});
        socketPath = root + "/run/com.vantrel.Vantrel.ChargeHelper.sock";
    }
    ~SimHelper() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    void BatteryStateJson() {
        battery = Json{{"percent", 70}, {"hardwarePercent", 70.0}, {"isCharging", true}, {"isPluggedIn", true},
                       {"isFullyCharged", false}, {"maxCapacity", 5000}, {"designCapacity", 5000}, {"cycleCount", 10},
                       {"designCycles", 1000}, {"voltage", 12.0}, {"amperage", 100}};
    }
    void write(const Json& j) {
        QFile f(root + "/shared-state.json");
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(j.dump()));
    }
    Json state() const {
        QFile f(root + "/shared-state.json");
        f.open(QIODevice::ReadOnly);
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    bool ready() {
        return waitFor([&] { return QFile::exists(socketPath) && state().contains("serviceManager") && state()["serviceManager"].contains("helperPid"); });
    }

    QString root;
    QString socketPath;
    Json battery;
    QProcess process;
};

class Client {
public:
    explicit Client(const QString& path) { socket.connectToServer(path); socket.waitForConnected(5000); }
    std::optional<HelperReply> call(HelperMethod method, const QByteArray& body) { return raw(static_cast<std::uint8_t>(method), body); }
    std::optional<HelperReply> raw(std::uint8_t method, const QByteArray& body) {
        const std::uint32_t id = ++next;
        socket.write(requestFrame(method, id, body));
        socket.flush();
        std::optional<HelperReply> reply;
        waitFor([&] {
            std::vector<ReplyFrameReader::Frame> frames;
            if (socket.bytesAvailable()) reader.feed(socket.readAll(), frames);
            for (const auto& f : frames)
                if (f.callId == id) reply = decodeHelperReply(f.body);
            return reply.has_value() || socket.state() != QLocalSocket::ConnectedState;
        }, 5000);
        return reply;
    }
    bool closedByPeer() {
        return waitFor([&] { return socket.state() != QLocalSocket::ConnectedState || (socket.waitForReadyRead(20), socket.state() != QLocalSocket::ConnectedState); }, 5000);
    }
    QLocalSocket socket;
    ReplyFrameReader reader{1 << 20};
    std::uint32_t next = 0;
};

QString self() { return QCoreApplication::applicationFilePath(); }

TEST(ChargeHelperProcess, AnswersTheAppOverItsSocketAndRefusesWithReplies) {
    SimHelper helper(self());
    ASSERT_TRUE(helper.ready()) << helper.process.readAllStandardError().toStdString();
    Client client(helper.socketPath);
    auto status = client.call(HelperMethod::status, {});
    ASSERT_TRUE(status);
    EXPECT_EQ(status->error, HelperError::handshakeRequired);
    auto hello = client.call(HelperMethod::hello, encode(HelloRequest{4, "7"}));
    ASSERT_TRUE(hello && hello->ok && hello->hello);
    EXPECT_EQ(hello->hello->protocolVersion, 4);
    status = client.call(HelperMethod::status, {});
    ASSERT_TRUE(status && status->ok && status->status);
    EXPECT_TRUE(status->status->canStopCharging);
    EXPECT_EQ(status->status->supportedPowerModes, std::vector<QString>{"c.lowpowermode"});

    ApplyRequest apply;
    apply.config.isOn = true;
    apply.origin = ChargeOrigin::interactive;
    QByteArray body = encode(apply);
    EXPECT_EQ(client.call(HelperMethod::apply, body)->error, HelperError::authorizationRequired);
    EXPECT_EQ(client.call(HelperMethod::apply, body + QByteArray(4096 - body.size(), ' '))->error, HelperError::authorizationRequired);
    EXPECT_EQ(client.call(HelperMethod::apply, body + QByteArray(4097 - body.size(), ' '))->error, HelperError::tooLarge);
    EXPECT_EQ(client.call(HelperMethod::apply, QByteArray(100000, 'x'))->error, HelperError::tooLarge);
    EXPECT_EQ(client.raw(42, {})->error, HelperError::malformed);
    EXPECT_TRUE(client.call(HelperMethod::status, {})->ok); // still served after the oversized body

    ::kill(pid_t(helper.process.processId()), SIGTERM);
    ASSERT_TRUE(helper.process.waitForFinished(5000));
    EXPECT_EQ(helper.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.process.exitCode(), 0);
    EXPECT_EQ(helper.state()["smc"]["values"]["CHTE"], "00000000");
}

TEST(ChargeHelperProcess, ClosesAPeerThatIsNotTheRecordedApp) {
    SimHelper helper(QStringLiteral("/usr/bin/true"));
    ASSERT_TRUE(helper.ready());
    Client client(helper.socketPath);
    EXPECT_FALSE(client.call(HelperMethod::hello, encode(HelloRequest{4, "7"})));
    EXPECT_NE(client.socket.state(), QLocalSocket::ConnectedState);
}

TEST(ChargeHelperProcess, ExitsWithItsMessageWhenNotStartedAsRoot) {
    QProcess process;
    if (::geteuid() == 0) process.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", helperPath()});
    else process.start(helperPath(), {});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 77);
    EXPECT_EQ(process.readAllStandardError(),
              "VantrelChargeHelper runs only as Vantrel's charging helper, started by launchd.\n");
}

} // namespace
} // namespace vantrel
