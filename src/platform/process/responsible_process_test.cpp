#include "platform/process/responsible_process.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// A real tree: this test → sh → sleep. With `terminal` sh leads a session
// whose controlling terminal is a pseudo-terminal this test holds; without,
// it leads a session with no terminal. sh prints the pid of its sleep.
class ProcessTree {
public:
    explicit ProcessTree(bool terminal) {
        int out[2] = {-1, -1};
        std::string slaveName;
        if (terminal) {
            m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
            slaveName = ::ptsname(m_master);
        } else if (::pipe(out) != 0) {
            return;
        }
        m_shell = ::fork();
        if (m_shell == 0) {
            ::setsid();
            if (terminal) {
                // The first terminal a session leader opens becomes its controlling one.
                const int slave = ::open(slaveName.c_str(), O_RDWR);
                if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(97);
                ::dup2(slave, 0);
                ::dup2(slave, 1);
                ::dup2(slave, 2);
            } else {
                ::dup2(out[1], 1);
                ::close(out[0]);
            }
            ::execl("/bin/sh", "sh", "-c", "sleep 30 & echo \"$!\"; wait", static_cast<char*>(nullptr));
            ::_exit(98);
        }
        const int reader = terminal ? m_master : out[0];
        if (!terminal) ::close(out[1]);
        QByteArray line;
        char c = 0;
        while (!line.endsWith('\n') && ::read(reader, &c, 1) == 1) line.append(c);
        m_sleep = pid_t(line.trimmed().toLongLong());
        if (!terminal) ::close(out[0]);
    }
    ~ProcessTree() {
        if (m_sleep > 0) ::kill(m_sleep, SIGKILL);
        if (m_shell > 0) {
            ::kill(m_shell, SIGKILL);
            int status = 0;
            while (::waitpid(m_shell, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (m_master >= 0) ::close(m_master);
    }
    pid_t shell() const { return m_shell; }
    pid_t sleep() const { return m_sleep; }

private:
    int m_master = -1;
    pid_t m_shell = -1;
    pid_t m_sleep = -1;
};

ProcResponsibleProcess walkerWithWindows(QSet<pid_t> owners) {
    return ProcResponsibleProcess([owners](pid_t pid) { return owners.contains(pid); });
}

} // namespace

TEST(ProcResponsibleProcess, WalksUpARealProcessTreeToTheWindowOrTheTerminalSession) {
    const pid_t test = ::getpid();
    enum Who { self, shell, testProcess, none };
    struct Case {
        const char* what;
        bool terminal;
        std::vector<Who> windows;
        Who expected;
    };
    const Case cases[] = {
        {"a process with a window is its own", false, {self, testProcess}, self},
        {"a shell without terminal is passed over on the way to the window", false, {testProcess}, testProcess},
        {"the nearest window wins", false, {shell, testProcess}, shell},
        {"a terminal session belongs to the emulator that owns a window", true, {testProcess}, testProcess},
        {"a terminal session without a window belongs to its leader", true, {}, shell},
    };
    for (const Case& c : cases) {
        const ProcessTree tree(c.terminal);
        ASSERT_GT(tree.sleep(), 0) << c.what;
        ASSERT_EQ(ProcFolder().parentPid(tree.sleep()), tree.shell()) << c.what;
        auto pidOf = [&](Who who) { return who == self ? tree.sleep() : who == shell ? tree.shell() : test; };
        QSet<pid_t> owners;
        for (Who w : c.windows) owners.insert(pidOf(w));
        EXPECT_EQ(walkerWithWindows(owners).responsiblePID(tree.sleep()), pidOf(c.expected)) << c.what;
    }
}

TEST(ProcResponsibleProcess, NoAnswerForGoneOrFirstProcessesAndExecutablePaths) {
    const ProcResponsibleProcess walker = walkerWithWindows({1});
    for (pid_t pid : {pid_t(0), pid_t(-1), pid_t(1), pid_t(0x3FFFFFFF)}) EXPECT_EQ(walker.responsiblePID(pid), std::nullopt) << pid;

    const ProcessTree tree(false);
    ASSERT_GT(tree.sleep(), 0);
    // The shell has run its script, so it is past its exec.
    EXPECT_EQ(walker.executablePath(tree.shell()), QFileInfo("/bin/sh").canonicalFilePath());
    EXPECT_EQ(walker.executablePath(0), std::nullopt);
    EXPECT_EQ(walker.executablePath(0x3FFFFFFF), std::nullopt);
}

TEST(ResponsibleProcess, InvalidUtf8InAPathIsReplacedNotDropped) {
    EXPECT_EQ(ResponsibleProcess::decodePath(QByteArray("/opt/caf\xe9/app")), QStringLiteral("/opt/caf\uFFFD/app"));
    EXPECT_EQ(ResponsibleProcess::decodePath(QByteArray("/opt/caf\xc3\xa9")), QStringLiteral("/opt/caf\u00e9"));
}

TEST(SimResponsibleProcess, AppsAnswerForThemselvesAndTheirHelpers) {
    const SimResponsibleProcess sim(nlohmann::json::parse(R"([
        {"pid": 4102, "name": "Safari", "helpers": [{"pid": 5001, "executable": "/System/WebContent"}, {"pid": 0}]},
        {"pid": 4103, "name": "Terminal", "executable": "/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal"},
        {"pid": -3, "name": "Broken"}, "junk"
    ])"));
    EXPECT_EQ(sim.responsiblePID(4102), 4102);
    EXPECT_EQ(sim.responsiblePID(5001), 4102);
    EXPECT_EQ(sim.responsiblePID(4103), 4103);
    EXPECT_EQ(sim.responsiblePID(-3), std::nullopt);
    EXPECT_EQ(sim.responsiblePID(9999), std::nullopt);
    EXPECT_EQ(sim.executablePath(4102), "/Applications/Safari.app/Contents/MacOS/Safari");
    EXPECT_EQ(sim.executablePath(5001), "/System/WebContent");
    EXPECT_EQ(sim.executablePath(4103), "/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal");
    EXPECT_EQ(sim.executablePath(9999), std::nullopt);
}
