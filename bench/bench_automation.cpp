// The automation socket: sequential status requests from one client, 64
// clients at once, and `vantrel status` end to end (process start, socket
// round trip, output) against a server with the app's request layer.
#include "automation/client/automation_client.h"
#include "automation/server/automation_requests.h"
#include "automation/server/automation_server.h"
#include "automation/server/automation_socket.h"
#include "kit/base/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace vantrel;
using json::Json;

namespace {

// A status report the size of the real one: every tool, a few with issues.
struct StatusOperations : AutomationOperations {
    void statusReport(Json& result) override {
        Json tools = Json::array();
        for (int i = 0; i < 35; ++i) {
            Json entry{{"id", "tool" + std::to_string(i)}, {"name", "Tool " + std::to_string(i)}, {"category", "Productivity"},
                       {"status", "On \u00b7 doing its work"}, {"needs_attention", i % 7 == 0}, {"on", i % 2 == 0}};
            if (i % 7 == 0) entry["issues"] = Json::array({"Needs Accessibility access."});
            tools.push_back(entry);
        }
        result = Json{{"tools", tools}};
    }
    void catalog(const QString&, Json& result) override { result = Json::object(); }
    void run(const AutomationRunRequest&, const Json&, Done done) override { done(Json{{"ok", false}}); }
};

// Answers on the serving thread, as the app's main thread would.
AutomationServer::Handler statusHandler() {
    auto ops = std::make_shared<StatusOperations>();
    return [ops](const QByteArray& request, AutomationServer::Reply reply) {
        AutomationRequests::handle(request, ops.get(), [&reply](const QByteArray& bytes) { reply(bytes); });
    };
}

struct Setup {
    QTemporaryDir home;
    QString socket;
    Setup() {
        const QString h = home.path();
        for (const auto& [name, sub] : {std::pair{"HOME", ""}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
                                       {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}, {"XDG_RUNTIME_DIR", "/run"}}) {
            qputenv(name, (h + sub).toUtf8());
        }
        QDir().mkpath(h + "/run");
        socket = h + "/.local/share/Vantrel/automation.sock";
    }
};

QString binDir() { return QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath(); }

void BM_SequentialStatusRequests(benchmark::State& state) {
    Setup setup;
    AutomationServer server(setup.socket, statusHandler());
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    AutomationClient client({setup.socket});
    const Json request{{"op", "status"}, {"client", "bench"}};
    for (auto _ : state) {
        const auto outcome = client.send(request, 60);
        if (outcome.kind() != AutomationClient::Kind::answered) state.SkipWithError("no answer");
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_SequentialStatusRequests)->Iterations(1000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_SixtyFourClientsAtOnce(benchmark::State& state) {
    Setup setup;
    AutomationServer server(setup.socket, statusHandler());
    server.start();
    std::int64_t answered = 0, asked = 0;
    for (auto _ : state) {
        std::atomic<int> ok{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < 64; ++i)
            clients.emplace_back([&] {
                AutomationClient client({setup.socket});
                if (client.send(Json{{"op", "status"}}, 60).kind() == AutomationClient::Kind::answered) ++ok;
            });
        for (auto& c : clients) c.join();
        answered += ok;
        asked += 64;
    }
    state.counters["answered_fraction"] = double(answered) / double(asked);
    if (answered != asked) state.SkipWithError("some clients were not answered");
}
BENCHMARK(BM_SixtyFourClientsAtOnce)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StatusCommandEndToEnd(benchmark::State& state) {
    Setup setup;
    AutomationServer server(setup.socket, statusHandler());
    const QString command = binDir() + "/vantrel";
    server.setOwnExecutable(binDir() + "/Vantrel"); // the command is the app's own executable
    server.start();
    const QByteArray path = command.toUtf8();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("status"), nullptr};
        pid_t pid = 0;
        int status = -1;
        if (::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ) == 0) ::waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("vantrel status failed");
    }
}
BENCHMARK(BM_StatusCommandEndToEnd)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// `vantrel status` while another process holds 256 connections that the
// server refuses (it is not our executable): refused peers must not hold slots.
void BM_StatusCommandWithRefusedFlood(benchmark::State& state) {
    Setup setup;
    AutomationServer server(setup.socket, statusHandler());
    const QString command = binDir() + "/vantrel";
    server.setOwnExecutable(binDir() + "/Vantrel");
    server.start();
    const QByteArray socketPath = QFile::encodeName(setup.socket);
    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) {
        state.SkipWithError("no pipes");
        return;
    }
    const pid_t flooder = ::fork();
    if (flooder == 0) {
        // Only async-signal-safe calls from here: this is a fork of a threaded process.
        ::close(hold[1]); // so the parent closing its end is seen
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), std::min(sizeof address.sun_path - 1, size_t(socketPath.size())));
        int opened = 0;
        for (int i = 0; i < 256; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) ++opened;
        }
        const char byte = opened == 256 ? 1 : 0;
        [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
        char sink;
        n = ::read(hold[0], &sink, 1); // until the parent closes its end
        ::_exit(0);
    }
    ::close(hold[0]);
    char opened = 0;
    [[maybe_unused]] ssize_t n = ::read(ready[0], &opened, 1);
    if (!opened) state.SkipWithError("could not hold 256 connections");
    const QByteArray path = command.toUtf8();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("status"), nullptr};
        pid_t pid = 0;
        int status = -1;
        if (::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ) == 0) ::waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("vantrel status failed");
    }
    ::close(hold[1]);
    ::waitpid(flooder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}
BENCHMARK(BM_StatusCommandWithRefusedFlood)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

