// End-to-end: the real `vantrel` command — usage, the automation client
// against a scripted socket, the MCP server over stdio and the installers.
#include "e2e_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <atomic>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

struct CommandRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

CommandRun command(const QStringList& arguments, const QByteArray& input = {}, const QString& program = commandPath(),
            const QStringList& extraEnvironment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    for (const QString& pair : extraEnvironment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForStarted(10000);
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A stand-in for the app's automation socket: answers each connection with
// the next scripted reply and records the requests.
class ScriptedSocket {
public:
    ScriptedSocket() {
        m_path = applicationSupport() + "/automation.sock";
        QDir().mkpath(applicationSupport());
        QFile::remove(m_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, QFile::encodeName(m_path).constData(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_fd, 8), 0);
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedSocket() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        QFile::remove(m_path);
    }
    void reply(const QByteArray& bytes) {
        std::lock_guard lock(m_mutex);
        m_replies.push_back(bytes);
    }
    std::vector<QJsonObject> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void serve() {
        while (!m_stop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            QByteArray request;
            char buffer[4096];
            ssize_t n;
            while (!request.contains('\n') && (n = ::recv(c, buffer, sizeof buffer, 0)) > 0) request.append(buffer, n);
            std::optional<QByteArray> reply;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(QJsonDocument::fromJson(request.left(request.indexOf('\n'))).object());
                if (!m_replies.empty()) {
                    reply = m_replies.front();
                    m_replies.pop_front();
                }
            }
            if (reply) {
                const QByteArray line = *reply + "\n";
                ::send(c, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

    QString m_path;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::deque<QByteArray> m_replies;
    std::vector<QJsonObject> m_requests;
};

QList<QJsonObject> mcpSession(const QList<QByteArray>& lines, const QStringList& environment = {}) {
    QByteArray input;
    for (const QByteArray& line : lines) input += line + "\n";
    const CommandRun run = command({"mcp"}, input, commandPath(), environment);
    EXPECT_EQ(run.status, 0);
    QList<QJsonObject> messages;
    for (const QByteArray& line : run.out.split('\n'))
        if (!line.isEmpty()) messages << QJsonDocument::fromJson(line).object();
    return messages;
}

} // namespace

TEST(AutomationCli, UsageTextAndExitCodes) {
    const CommandRun plain = command({});
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(plain.err.isEmpty());
    EXPECT_TRUE(plain.out.startsWith("vantrel: Vantrel from Terminal, scripts and AI agents.\n\n  vantrel battery status"));
    EXPECT_TRUE(plain.out.endsWith("  vantrel mcp install --client claude|codex|cursor|all\n"));
    EXPECT_EQ(plain.out.count('\n'), 18); // the held-back text command's line is left out
    EXPECT_FALSE(plain.out.contains("vantrel text "));
    for (const QStringList& args : {QStringList{"help"}, QStringList{"--help"}, QStringList{"-h"}, QStringList{"editor-selftest"},
                                    QStringList{"frobnicate"}, QStringList{"Status"}, QStringList{"text", "photo.png"}}) {
        const CommandRun run = command(args);
        EXPECT_EQ(run.status, 0) << args.join(' ').toStdString();
        EXPECT_EQ(run.out, plain.out) << args.join(' ').toStdString();
    }
    // The app's own name with a known first word acts as the command too.
    EXPECT_EQ(command({"--help"}, {}, appPath()).out, plain.out);
}

TEST(AutomationCli, RunWithoutAnActionName) {
    for (const QStringList& args : {QStringList{"run"}, QStringList{"run", "--yes", "quit_app"}}) {
        const CommandRun run = command(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(QString::fromUtf8(run.err), QString("Name an action: vantrel run <id> [name=value\u2026]. See vantrel actions.\n"));
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(AutomationCli, StatusActionsAndRunAgainstTheSocket) {
    ScriptedSocket app;
    app.reply(R"({"ok":true,"result":{"tools":[{"name":"Keep Awake","status":"Off","on":false,"needs_attention":false},)"
              R"({"name":"Clipboard","status":"Needs access","on":true,"needs_attention":true,"issues":["Allow it."]}]}})");
    const CommandRun status = command({"status"}, {}, commandPath(), {"VANTREL_CLIENT=ci"});
    EXPECT_EQ(status.status, 0) << status.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(status.out), QString("\u25CB Keep Awake  Off\n! Clipboard  Needs access\n    Allow it.\n"));
    EXPECT_EQ(app.requests().back(), (QJsonObject{{"op", "status"}, {"client", "ci"}}));

    app.reply(R"({"ok":true,"result":{"tools":[{"id":"quit_app","title":"Quit","kind":"destructive","arguments":{"app":"x"}}],)"
              R"("actions":[],"allowed":{"action":false}}})");
    const CommandRun actions = command({"actions", "quit", "app"}, {}, commandPath(), {"CURSOR_AGENT=1"});
    EXPECT_EQ(actions.status, 0);
    EXPECT_EQ(QString::fromUtf8(actions.out),
              QString("quit_app app=\u2026\tQuit  [destructive]\n\nActions need \u201CLet agents and scripts run actions\u201D in "
                      "Vantrel \u203A AI Agents & Automation.\n"));
    EXPECT_EQ(app.requests().back(), (QJsonObject{{"op", "catalog"}, {"query", "quit app"}, {"client", "Cursor (command line)"}}));

    // The destructive flow: a preview and exit 2, then confirmed with --yes in one run.
    const QByteArray preview = R"({"confirm":"TOKEN","how":"h","needsConfirmation":true,"ok":false,"preview":"Quit Safari."})";
    app.reply(preview);
    const CommandRun unconfirmed = command({"run", "quit_app", "app=Safari"});
    EXPECT_EQ(unconfirmed.status, 2);
    EXPECT_EQ(unconfirmed.out, QByteArray("Quit Safari.\nRun it again with --yes to do it.\n"));
    app.reply(preview);
    app.reply(R"({"ok":true,"result":{"done":"Quit Safari."}})");
    const CommandRun confirmed = command({"run", "quit_app", "app=Safari", "--yes"});
    EXPECT_EQ(confirmed.status, 0);
    EXPECT_EQ(confirmed.out, QByteArray("Quit Safari.\nDone: Quit Safari.\n"));
    const auto requests = app.requests();
    EXPECT_EQ(requests.back()["confirm"], "TOKEN");
    EXPECT_EQ(requests.back()["arguments"].toObject(), (QJsonObject{{"app", "Safari"}}));
    EXPECT_EQ(requests.back()["client"], "Terminal or a script");

    // A refusal's text goes to standard error; a missing reply is "didn't answer".
    app.reply(R"({"error":"The user hasn't allowed this. They can turn on \u201cLet agents and scripts run actions\u201d in Vantrel \u203a AI Agents & Automation.","ok":false})");
    const CommandRun refused = command({"run", "timer.start", "minutes=5"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(QString::fromUtf8(refused.err),
              QString("The user hasn't allowed this. They can turn on \u201CLet agents and scripts run actions\u201D in Vantrel "
                      "\u203A AI Agents & Automation.\n"));
    EXPECT_EQ(app.requests().back()["arguments"].toObject(), (QJsonObject{{"minutes", 5}}));
    const CommandRun silent = command({"status", "--json"});
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.err, QByteArray("Vantrel didn't answer.\n"));
}

TEST(AutomationCli, McpSessionOverStdio) {
    // A scripted simulated Mac: its battery and thermal state are read by the server itself.
    const QString scenario = qEnvironmentVariable("HOME") + "/scenario.json";
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"machine":{"batteryPresent":true},"power":{"thermalState":"fair","battery":{"percent":57,"hardwarePercent":57.2,)"
               R"("isCharging":false,"isPluggedIn":false,"isFullyCharged":false,"minutesRemaining":180,"maxCapacity":4800,)"
               R"("designCapacity":6000,"cycleCount":420,"designCycles":1000,"voltage":12.0,"amperage":-900,"systemWatts":10.84}}})");
    file.close();
    const QList<QJsonObject> messages = mcpSession({
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","clientInfo":{"name":"Test Agent"}}})",
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"protocolVersion":"1.0"}})",
        R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})",
        R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"get_thermal_state","arguments":{}}})",
        R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"set_charge_limit","arguments":{"percent":49}}})",
        R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"nope"}})",
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"keep_awake","arguments":{"minutes":5}}})",
        "garbage",
        R"({"jsonrpc":"2.0","id":"eight","method":"bogus"})",
        R"({"jsonrpc":"2.0","id":9,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"get_battery_status"}})",
        R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{"name":"get_battery_health"}})",
        R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":"get_charger"}})",
    }, {"VANTREL_SIM=" + scenario});
    ASSERT_EQ(messages.size(), 12);
    EXPECT_EQ(messages[0]["result"]["protocolVersion"], "2024-11-05");
    EXPECT_EQ(messages[1]["result"]["protocolVersion"], "2025-11-25");
    QStringList names;
    for (const QJsonValue tool : messages[2]["result"]["tools"].toArray()) names << tool.toObject()["name"].toString();
    EXPECT_EQ(names, (QStringList{"vantrel_catalog", "vantrel_status", "vantrel_run", "get_ai_usage", "get_ai_sessions",
                                  "get_battery_status", "get_battery_health", "get_energy_by_app", "get_agent_usage",
                                  "get_thermal_state", "get_charger", "keep_awake", "top_up", "set_charge_limit"}));
    auto text = [&](int i) { return messages[i]["result"]["content"][0]["text"].toString(); };
    EXPECT_EQ(messages[3]["result"]["isError"], false);
    EXPECT_EQ(text(3), R"({"thermal_state":"warm"})");
    EXPECT_EQ(messages[4]["result"]["isError"], true);
    EXPECT_EQ(text(4), "Give a percent from 50 to 100.");
    EXPECT_EQ(text(5), "Unknown tool nope.");
    EXPECT_EQ(text(6), "The user hasn't allowed keep_awake. They can turn it on in Vantrel \u203A Battery Care \u203A For "
                       "Developers and AI Agents.");
    EXPECT_EQ(messages[7]["id"], "eight");
    EXPECT_EQ(messages[7]["error"].toObject(), (QJsonObject{{"code", -32601}, {"message", "Unknown method bogus"}}));
    EXPECT_EQ(messages[8]["id"], 9);
    EXPECT_EQ(QJsonDocument::fromJson(text(9).toUtf8()).object(),
              (QJsonObject{{"percent", 57}, {"charging", false}, {"plugged_in", false}, {"minutes_remaining", 180},
                           {"temperature_c", QJsonValue::Null}, {"mac_watts", 10.8}}));
    EXPECT_EQ(QJsonDocument::fromJson(text(10).toUtf8()).object(),
              (QJsonObject{{"health_percent", 80}, {"cycles", 420}, {"design_cycles", 1000}, {"capacity_mah", 4800},
                           {"design_capacity_mah", 6000}}));
    EXPECT_EQ(text(11), R"({"plugged_in":false})");
    EXPECT_EQ(messages[11]["result"]["isError"], false);
}

TEST(AutomationCli, McpBridgesToTheApp) {
    ScriptedSocket app;
    app.reply(R"({"ok":true,"result":{"tools":[{"id":"status"}]}})");
    app.reply(R"({"confirm":"T","how":"h","needsConfirmation":true,"ok":false,"preview":"p"})");
    const QList<QJsonObject> messages = mcpSession({
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"Test Agent"}}})",
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"vantrel_catalog","arguments":{"query":"trash"}}})",
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"vantrel_run","arguments":{"action":"move_basket_to_trash"}}})",
    });
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[1]["result"]["content"][0]["text"], R"({"tools":[{"id":"status"}]})");
    EXPECT_EQ(messages[2]["result"]["isError"], false);
    EXPECT_EQ(messages[2]["result"]["content"][0]["text"], R"({"confirm":"T","how":"h","needsConfirmation":true,"ok":false,"preview":"p"})");
    const auto requests = app.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (QJsonObject{{"op", "catalog"}, {"query", "trash"}, {"client", "Test Agent"}, {"via", "mcp"}}));
    EXPECT_EQ(requests[1], (QJsonObject{{"op", "run"}, {"action", "move_basket_to_trash"}, {"arguments", QJsonObject()},
                                        {"client", "Test Agent"}, {"via", "mcp"}}));
}

TEST(AutomationCli, McpInstallIntoFixtureHomes) {
    const QString home = qEnvironmentVariable("HOME");
    QDir().mkpath(home + "/.cursor");
    QFile cursor(home + "/.cursor/mcp.json");
    ASSERT_TRUE(cursor.open(QIODevice::WriteOnly));
    cursor.write(R"({"mcpServers":{"other":{"command":"o"}}})");
    cursor.close();
    QDir().mkpath(home + "/.codex");
    QFile codex(home + "/.codex/config.toml");
    ASSERT_TRUE(codex.open(QIODevice::WriteOnly));
    codex.write("model = \"o3\"\n\n[mcp_servers.vantrel]\ncommand = \"/old\"\n\n[mcp_servers.other]\ncommand = \"o\"\n");
    codex.close();

    const CommandRun run = command({"mcp", "install", "--client"});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    const QString exe = QFileInfo(appPath()).canonicalFilePath();
    EXPECT_EQ(QString::fromUtf8(run.out),
              "Claude Code: added to " + home + "/.claude.json.\nCodex: added to " + home + "/.codex/config.toml.\nCursor: added to " +
                  home + "/.cursor/mcp.json.\nRestart the agent, then ask it to call vantrel_catalog.\n");
    QFile merged(home + "/.cursor/mcp.json");
    ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
    const QJsonObject servers = QJsonDocument::fromJson(merged.readAll()).object()["mcpServers"].toObject();
    EXPECT_TRUE(servers.contains("other"));
    EXPECT_EQ(servers["vantrel"].toObject(), (QJsonObject{{"command", exe}, {"args", QJsonArray{"mcp"}}}));
    EXPECT_TRUE(QFileInfo::exists(home + "/.cursor/mcp.json.vantrel-backup"));

    QProcess python;
    python.start("python3", {"-c", "import tomllib,sys; d=tomllib.load(open(sys.argv[1],'rb')); print(d['mcp_servers']['vantrel']['command'], len(d['mcp_servers']))",
                             home + "/.codex/config.toml"});
    python.waitForFinished(20000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), exe + " 2");

    const CommandRun bad = command({"mcp", "install", "--client", "vim"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, QByteArray("Choose --client claude, codex, cursor or all.\n"));
}

TEST(AutomationCli, CommandModeCreatesNoGuiApplication) {
    // The socket's thread starts before the first child: Qt starts children
    // with vfork semantics, and ThreadSanitizer's bookkeeping for such a child
    // runs in the parent's memory, after which it no longer sees the lock
    // between this thread and a thread started later.
    ScriptedSocket app;
    // A GUI application object would abort for want of this platform plugin.
    const QStringList noGui{"QT_QPA_PLATFORM=no-such-platform"};
    EXPECT_EQ(command({"--help"}, {}, commandPath(), noGui).status, 0);
    EXPECT_EQ(command({"run"}, {}, commandPath(), noGui).status, 1);
    const CommandRun mcp = command({"mcp"}, R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n", commandPath(), noGui);
    EXPECT_EQ(mcp.status, 0);
    EXPECT_EQ(mcp.out, QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n"));
    app.reply(R"({"ok":true,"result":{"tools":[]}})");
    EXPECT_EQ(command({"status"}, {}, commandPath(), noGui).status, 0);
}

TEST(AutomationCli, RunningAppServesOnlyItsOwnCommand) {
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QString socket = applicationSupport() + "/automation.sock";
    if (!QFileInfo::exists(socket)) {
        app.terminate();
        app.waitFinished();
        GTEST_SKIP() << "this build of the app does not start its automation server";
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Another program of the same user gets the fixed refusal and nothing else.
    QProcess python;
    python.start("python3", {"-c",
                             "import socket,sys\n"
                             "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.sendall(b'{\"op\":\"status\"}\\n')\n"
                             "d=b''\n"
                             "while True:\n"
                             "    c=s.recv(4096)\n"
                             "    if not c: break\n"
                             "    d+=c\n"
                             "sys.stdout.buffer.write(d)",
                             socket});
    python.waitForFinished(20000);
    EXPECT_EQ(python.readAllStandardOutput(),
              QByteArray(R"({"ok":false,"error":"Only Vantrel's own command can talk to Vantrel."})" "\n"));

    // The app's own command is served.
    const CommandRun status = command({"status", "--json"});
    EXPECT_NE(status.err, QByteArray("Only Vantrel's own command can talk to Vantrel.\n"));
    EXPECT_NE(status.err, QByteArray("Vantrel didn't answer.\n"));

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST(AutomationCli, McpMeasuresEnergyWithTwoSamplesInItsOwnProcess) {
    // The simulated Mac estimates each process's energy from its CPU time.
    const QString scenario = qEnvironmentVariable("HOME") + "/energy-scenario.json";
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"machine":{"batteryPresent":true},"power":{"cpuWatts":100000}})");
    file.close();
    const QList<QJsonObject> messages = mcpSession({
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_energy_by_app"}})",
    }, {"VANTREL_SIM=" + scenario});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1]["result"]["isError"], false);
    const QJsonObject result = QJsonDocument::fromJson(messages[1]["result"]["content"][0]["text"].toString().toUtf8()).object();
    const QJsonArray items = result["items"].toArray();
    ASSERT_FALSE(items.isEmpty()) << messages[1]["result"]["content"][0]["text"].toString().toStdString();
    QStringList kinds;
    for (const QJsonValue item : items) kinds << item.toObject()["kind"].toString();
    EXPECT_TRUE(kinds.contains("macOS")) << kinds.join(',').toStdString(); // the server itself runs from no bundle
}
