// End-to-end: `vantrel battery`, `energy run` and `power` against a scripted
// simulated battery shared through the simulated Mac's state file.
#include "e2e_support.h"

#include "kit/testing/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <atomic>
#include <mutex>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

QJsonObject battery(int percent, bool pluggedIn, bool charging) {
    QJsonObject b{{"percent", percent},     {"hardwarePercent", percent - 0.38}, {"isCharging", charging},
                  {"isPluggedIn", pluggedIn}, {"isFullyCharged", false},        {"maxCapacity", 4550},
                  {"designCapacity", 5000}, {"cycleCount", 312},                {"designCycles", 1000},
                  {"voltage", 12.5},        {"amperage", charging ? 1000 : -1000}, {"systemWatts", 12.46}};
    if (pluggedIn) b["charger"] = QJsonObject{{"watts", 96}, {"name", "USB-C Power Adapter"}, {"isWireless", false}};
    return b;
}

// A simulated Mac of its own for one test: a scenario file and a fresh
// folder tree, so the shared state starts from the scenario.
class Machine {
public:
    explicit Machine(const QJsonObject& power) : m_dir(vantrel::testing::makeTempDir("mac")) {
        QFile file(m_dir + "/scenario.json");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"power", power}}).toJson());
    }

    struct Run {
        int status = -1;
        QByteArray out, err;
        qint64 ms = 0;
    };

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTREL_SIM", m_dir + "/scenario.json");
        env.insert("VANTREL_SIM_ROOT", m_dir + "/root");
        env.insert("VANTREL_CLIENT", "e2e");
        return env;
    }

    Run run(const QStringList& arguments, int timeoutMs = 30000) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        QElapsedTimer timer;
        timer.start();
        process.start(commandPath(), arguments);
        process.waitForStarted(10000);
        process.closeWriteChannel();
        process.waitForFinished(timeoutMs);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(), timer.elapsed()};
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(commandPath(), arguments);
        process->waitForStarted(10000);
        return process;
    }

    QString stateFile() const { return m_dir + "/root/shared-state.json"; }

    QJsonObject sharedPower() const {
        QFile file(stateFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("power").toObject();
    }

    // What another process (the app, the helper) would write.
    void setSharedPower(const QJsonObject& power) const {
        QDir().mkpath(m_dir + "/root");
        QSaveFile file(stateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"power", power}}).toJson());
        ASSERT_TRUE(file.commit());
    }

private:
    QString m_dir;
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition()) return true;
        ::usleep(50'000);
    }
    return condition();
}

// The app's automation socket for one request: records it, answers `reply`.
class OneShotAutomationSocket {
public:
    explicit OneShotAutomationSocket(QByteArray reply) : m_reply(std::move(reply)) {
        m_path = applicationSupport() + "/automation.sock";
        QDir().mkpath(applicationSupport());
        QFile::remove(m_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(m_path).constData(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 4), 0);
        m_thread = std::thread([this] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            char buffer[4096];
            ssize_t n;
            while (!m_request.contains('\n') && (n = ::recv(c, buffer, sizeof buffer, 0)) > 0) m_request.append(buffer, n);
            const QByteArray line = m_reply + '\n';
            ::send(c, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~OneShotAutomationSocket() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        if (m_thread.joinable()) m_thread.join();
        QFile::remove(m_path);
    }
    QJsonObject request() {
        if (m_thread.joinable()) m_thread.join();
        return QJsonDocument::fromJson(m_request.left(m_request.indexOf('\n'))).object();
    }

private:
    QByteArray m_reply;
    QString m_path;
    int m_fd = -1;
    std::thread m_thread;
    QByteArray m_request;
};

// A running copy of the app as the command finds it: a presence socket
// named after this test's process, answering "open-url" requests.
class FakeRunningCopy {
public:
    explicit FakeRunningCopy(QByteArray reply = "ok") : m_reply(std::move(reply)) {
        QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) runtime = qEnvironmentVariable("XDG_CACHE_HOME") + "/vantrel-runtime";
        const QString folder = runtime + "/vantrel/com.vantrel.Vantrel";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = folder + QStringLiteral("/%1.sock").arg(::getpid());
        QFile::remove(m_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(m_path).constData(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 8), 0);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) return;
                QByteArray line;
                char buffer[4096];
                ssize_t n;
                while (!line.contains('\n') && (n = ::recv(c, buffer, sizeof buffer, 0)) > 0) line.append(buffer, n);
                if (!line.isEmpty()) {
                    std::lock_guard lock(m_mutex);
                    m_lines << QString::fromUtf8(line.left(line.indexOf('\n')));
                }
                const QByteArray reply = m_reply + '\n';
                ::send(c, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~FakeRunningCopy() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        if (m_thread.joinable()) m_thread.join();
        QFile::remove(m_path);
    }
    QStringList lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    QByteArray m_reply;
    QString m_path;
    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace

TEST(PowerCommands, BatteryReportPromptAndJsonFromTheScriptedBattery) {
    QJsonObject b = battery(80, true, true);
    b["hardwarePercent"] = 79.62;
    b["minutesRemaining"] = 95;
    b["temperature"] = 31.24;
    const Machine mac(QJsonObject{{"battery", b}});

    const auto report = mac.run({"battery"});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(QString::fromUtf8(report.out), "Charge: 80% (79.6% from the battery itself)\n"
                                             "Charging\n"
                                             "Time: 1 h 35 min\n"
                                             "Health: 91% of new, 312 cycles\n"
                                             "Temperature: 31.2 \u00B0C\n"
                                             "Charger: 96 W (USB-C Power Adapter)\n"
                                             "Mac is using: 12.5 W\n");
    EXPECT_TRUE(report.err.isEmpty()) << report.err.toStdString();
    EXPECT_EQ(mac.run({"battery", "status"}).out, report.out);
    EXPECT_EQ(QString::fromUtf8(mac.run({"battery", "status", "--prompt"}).out), "80%\u26A1 31\u00B0\n");

    const auto json = mac.run({"battery", "status", "--json", "--prompt"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(QJsonDocument::fromJson(json.out).object(), b);

    // `--json` as the first word is not "status": the usage text.
    const auto usage = mac.run({"battery", "--json"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_TRUE(usage.out.startsWith("vantrel: Vantrel from Terminal"));

    // Another process changes the battery: the next command sees it.
    QJsonObject later = battery(42, false, false);
    later["temperature"] = 29.5;
    mac.setSharedPower(QJsonObject{{"battery", later}});
    EXPECT_EQ(QString::fromUtf8(mac.run({"battery", "status", "--prompt"}).out), "42%\U0001F50B 30\u00B0\n");
}

TEST(PowerCommands, MacWithoutBattery) {
    const Machine mac{QJsonObject{}};
    for (const QStringList& words : {QStringList{"battery"}, QStringList{"battery", "status", "--json"}}) {
        const auto run = mac.run(words);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err, "This Mac has no battery.\n");
    }
    const auto wait = mac.run({"power", "wait", "--above", "100"});
    EXPECT_EQ(wait.status, 0);
    EXPECT_LT(wait.ms, 3000);
    const auto energy = mac.run({"energy", "run", "--", "true"});
    EXPECT_EQ(energy.status, 0);
    EXPECT_TRUE(energy.err.startsWith("\u26A1 true took 0 min 0 s")) << energy.err.toStdString();
    EXPECT_FALSE(energy.err.contains("the Mac used"));
}

TEST(PowerCommands, ChargeLimitIsCheckedThenAskedOfTheApp) {
    const Machine mac(QJsonObject{{"battery", battery(60, true, true)}});
    for (const char* bad : {"49", "101", "80%", "eighty"}) {
        const auto run = mac.run({"battery", "limit", bad});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.err, "Give a limit from 50 to 100.\n");
    }
    OneShotAutomationSocket app(R"({"ok":true,"result":{"done":"Asked"}})");
    const auto run = mac.run({"battery", "limit", "080"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Asked Vantrel to hold the battery at 80%.\n");
    const QJsonObject request = app.request();
    EXPECT_EQ(request.value("op"), "run");
    EXPECT_EQ(request.value("action"), "open_link");
    EXPECT_EQ(request.value("client"), "e2e");
    EXPECT_EQ(request.value("arguments").toObject().value("url"), "vantrel://battery/limit/80");
}

TEST(PowerCommands, ARefusedChargeRequestSaysWhy) {
    const Machine mac(QJsonObject{{"battery", battery(60, true, true)}});
    OneShotAutomationSocket app(R"({"ok":false,"error":"An administrator hasn't allowed this."})");
    const auto run = mac.run({"battery", "top-up"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "An administrator hasn't allowed this.\n");
    EXPECT_EQ(app.request().value("arguments").toObject().value("url"), "vantrel://battery/topup");
}

TEST(PowerCommands, EnergyRunPassesOutputAndStatusAndCountsChildren) {
    QJsonObject power{{"battery", battery(70, false, false)}, {"cpuWatts", 36000}};
    const Machine mac(power);
    // A child of the command burns CPU for a while; at 36 kW per busy CPU
    // a second of it shows in the busiest list.
    const auto run = mac.run({"energy", "run", "--", "sh", "-c",
                              "echo out; yes > /dev/null & p=$!; sleep 1.2; kill $p; exit 3"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "out\n");
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.startsWith("\u26A1 sh took 0 min ")) << err.toStdString();
    EXPECT_TRUE(err.contains(" s \u00B7 the Mac used ")) << err.toStdString();
    EXPECT_TRUE(err.contains("% of a full battery)\n   busiest: yes ")) << err.toStdString();
    EXPECT_TRUE(err.endsWith(" Wh\n"));
}

TEST(PowerCommands, EnergyRunUsageAndCommandsThatCantBeFound) {
    const Machine mac(QJsonObject{{"battery", battery(70, false, false)}});
    for (const QStringList& words : {QStringList{"energy", "run", "sleep", "1"}, QStringList{"energy", "run", "--"},
                                     QStringList{"energy", "sleep", "1"}}) {
        const auto run = mac.run(words);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "Usage: vantrel energy run -- <command>\n");
    }
    const auto missing = mac.run({"energy", "run", "--", "no-such-tool-here"});
    EXPECT_EQ(missing.status, 127);
    EXPECT_TRUE(missing.err.contains("no-such-tool-here")) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("\u26A1 no-such-tool-here took 0 min 0 s"));
    EXPECT_EQ(mac.run({"energy", "run", "--", "false"}).status, 1);
}

TEST(PowerCommands, PowerWaitEndsWhenTheChargerIsConnected) {
    const Machine mac(QJsonObject{{"battery", battery(80, false, false)}});
    EXPECT_EQ(mac.run({"power", "wait", "--above", "80"}).status, 0);

    // Checked every 50 ms instead of every 5 s, so a quarter second is five checks.
    auto waiting = mac.start({"power", "wait", "--plugged-in", "--above", "50", "--poll-seconds", "0.05"});
    EXPECT_FALSE(waiting->waitForFinished(250)); // the threshold is met, but the charger is asked for
    mac.setSharedPower(QJsonObject{{"battery", battery(80, true, true)}});
    ASSERT_TRUE(waiting->waitForFinished(8000));
    EXPECT_EQ(waiting->exitCode(), 0);
    EXPECT_TRUE(waiting->readAll().isEmpty());
}

TEST(PowerCommands, PowerWaitTimesOutAndRefusesEndlessMinutes) {
    const Machine mac(QJsonObject{{"battery", battery(40, false, false)}});
    const auto late = mac.run({"power", "wait", "--above", "90", "--timeout", "0.005", "--poll-seconds", "0.05"});
    EXPECT_EQ(late.status, 1);
    EXPECT_TRUE(late.out.isEmpty() && late.err.isEmpty());
    EXPECT_GE(late.ms, 300); // the first check after the deadline

    for (const char* endless : {"nan", "inf"}) {
        const auto run = mac.run({"power", "wait", "--timeout", endless}, 5000);
        EXPECT_EQ(run.status, 2) << endless;
        EXPECT_TRUE(run.out.startsWith("vantrel: Vantrel from Terminal"));
    }
    const auto usage = mac.run({"power", "sleep"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_TRUE(usage.out.startsWith("vantrel: Vantrel from Terminal"));
}

TEST(PowerCommands, KeepAwakeHoldsANamedAssertionWhileTheProcessLives) {
    const Machine mac(QJsonObject{{"battery", battery(80, true, true)}});
    QProcess sleeper;
    sleeper.start("sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());

    auto awake = mac.start({"power", "keep-awake", "--while-pid", QString::number(sleeper.processId()), "--reason",
                            "long build", "--poll-seconds", "0.05"});
    QJsonObject held;
    ASSERT_TRUE(waitFor(
        [&] {
            const QJsonArray list = mac.sharedPower().value("assertions").toArray();
            if (list.isEmpty()) return false;
            held = list.first().toObject();
            return true;
        },
        5000));
    EXPECT_EQ(held.value("name"), "Vantrel: long build");
    EXPECT_EQ(held.value("type"), "PreventUserIdleSystemSleep");
    EXPECT_EQ(held.value("level"), 255);
    EXPECT_EQ(held.value("pid").toInteger(), awake->processId());
    EXPECT_FALSE(awake->waitForFinished(250)); // five checks that found the process alive

    sleeper.kill();
    sleeper.waitForFinished();
    ASSERT_TRUE(awake->waitForFinished(5000));
    EXPECT_EQ(awake->exitCode(), 0);
    EXPECT_TRUE(awake->readAll().isEmpty());
    EXPECT_TRUE(mac.sharedPower().value("assertions").toArray().isEmpty());
}

TEST(PowerCommands, KeepAwakeEndsAtOnceForAMissingProcessAndFailsWhenRefused) {
    const Machine mac(QJsonObject{{"battery", battery(80, true, true)}});
    const auto gone = mac.run({"power", "keep-awake", "--while-pid", "999999999"});
    EXPECT_EQ(gone.status, 0);
    EXPECT_LT(gone.ms, 3000);
    EXPECT_TRUE(mac.sharedPower().value("assertions").toArray().isEmpty());

    // Process 1 is someone else's unless the tests run as root: alive either way.
    const auto other = mac.run({"power", "keep-awake", "--while-pid", "1", "--for", "0.005", "--poll-seconds", "0.05"});
    EXPECT_EQ(other.status, 0);
    EXPECT_GE(other.ms, 300);

    const auto endless = mac.run({"power", "keep-awake", "--for", "nan"}, 5000);
    EXPECT_EQ(endless.status, 2);
    EXPECT_TRUE(mac.sharedPower().value("assertions").toArray().isEmpty());

    const Machine refusing(QJsonObject{{"battery", battery(80, true, true)}, {"refusesAssertions", true}});
    const auto refused = refusing.run({"power", "keep-awake", "--for", "1"}, 5000);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.isEmpty() && refused.err.isEmpty());
}

TEST(LinkCommandsEndToEnd, NotifyAndWindowsHandTheirLinksToTheRunningCopy) {
    const Machine mac{QJsonObject{}};
    FakeRunningCopy app;
    const auto notify = mac.run({"notify", "Build done?"});
    EXPECT_EQ(notify.status, 0) << notify.err.toStdString();
    const auto plain = mac.run({"notify"});
    EXPECT_EQ(plain.status, 0);
    const auto windows = mac.run({"windows", "search", "notes/2024 & more"});
    EXPECT_EQ(windows.status, 0) << windows.err.toStdString();
    EXPECT_EQ(app.lines(), QStringList({"open-url vantrel://notify?text=Build%20done%3F", "open-url vantrel://notify?text=Done",
                                        "open-url vantrel://windows/search/notes%2F2024%20%26%20more"}));

    // The command word goes unescaped; a link with a space is malformed and `open` says so.
    const auto spaced = mac.run({"windows", "a b"});
    EXPECT_EQ(spaced.status, 1);
    EXPECT_TRUE(spaced.err.startsWith("open: ")) << spaced.err.toStdString();
    EXPECT_EQ(app.lines().size(), 3);

    const auto usage = mac.run({"windows"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_TRUE(usage.out.startsWith("vantrel: Vantrel from Terminal"));
}

TEST(LinkCommandsEndToEnd, ACopyThatDoesntTakeTheLinkFailsTheCommand) {
    const Machine mac{QJsonObject{}};
    FakeRunningCopy app("error unknown request");
    const auto run = mac.run({"notify", "hello"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith("open: ")) << run.err.toStdString();
    EXPECT_EQ(app.lines(), QStringList{"open-url vantrel://notify?text=hello"});
}

TEST(PowerCommands, TheBatteryReadFromScriptedRegistryPropertiesAndSummary) {
    const QJsonObject registry{{"BatteryInstalled", true}, {"DesignCapacity", 5000}, {"AppleRawMaxCapacity", 4312},
                               {"AppleRawCurrentCapacity", 4100}, {"ExternalConnected", false}, {"IsCharging", false},
                               {"CycleCount", 812}, {"Temperature", 3012}, {"Voltage", 12500}, {"InstantAmperage", -1500}};
    const QJsonArray sources{QJsonObject{{"Type", "InternalBattery"}, {"Current Capacity", 83}, {"Max Capacity", 100},
                                         {"Power Source State", "Battery Power"}, {"Time to Empty", 125}}};
    const Machine mac(QJsonObject{{"registry", registry}, {"powerSources", sources}});
    const auto json = mac.run({"battery", "status", "--json"});
    EXPECT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonObject b = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(b.value("percent").toInt(), 83);
    EXPECT_EQ(b.value("minutesRemaining").toInt(), 125);
    EXPECT_EQ(b.value("maxCapacity").toInt(), 4312);
    EXPECT_EQ(b.value("designCycles").toInt(), 1000);
    EXPECT_DOUBLE_EQ(b.value("temperature").toDouble(), 30.12);
    EXPECT_EQ(b.value("amperage").toInt(), -1500);
    EXPECT_FALSE(b.contains("charger"));

    const Machine desktop(QJsonObject{{"registry", QJsonValue::Null}});
    EXPECT_EQ(desktop.run({"battery"}).err, "This Mac has no battery.\n");
}
