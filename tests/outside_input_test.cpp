// End-to-end: what comes from outside (links, special files where settings
// and configs are read, a flood of strangers on the automation socket) never
// restarts, stalls or exhausts the real app or command.
#include "e2e_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

constexpr int kAnswerMs = 5000;
constexpr qint64 kResidentLimitKb = 100 * 1024;

struct Ran {
    bool finished = false;
    int status = -1;
    qint64 elapsedMs = 0;
    QByteArray out;
    QByteArray err;
};

// Runs the executable with arguments; `asUser` switches the child to that user first.
Ran run(const QString& program, const QStringList& arguments, const QStringList& environment = {},
        const QByteArray& input = {}, std::optional<uid_t> asUser = std::nullopt) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(env);
    if (asUser) {
        const uid_t uid = *asUser;
        process.setChildProcessModifier([uid] {
            if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(99);
        });
    }
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForStarted(10000);
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    Ran result;
    result.finished = process.waitForFinished(kAnswerMs + 5000);
    result.elapsedMs = timer.elapsed();
    if (!result.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The largest resident size any finished child of this process reached.
qint64 childrenPeakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

qint64 peakResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The special things a hostile program could put where a file is read.
struct Special {
    const char* name;
    std::function<void(const QString& path)> make;
};

const std::vector<Special>& specials() {
    static const std::vector<Special> list{
        {"link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p + "/inside")); }},
    };
    return list;
}

void clearPath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
    else QFile::remove(path);
}

void placeSpecial(const Special& special, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    clearPath(path); // an earlier run may have written the real file
    special.make(path);
}

bool isStillSpecial(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QString simRoot() { return qEnvironmentVariable("XDG_DATA_HOME") + "/VantrelSimMac"; }

// Starts the app with a special file in place and checks it comes up in time and small.
void startsDespite(const QString& what, const QString& path, const std::function<void()>& check) {
    for (const Special& special : specials()) {
        SCOPED_TRACE(what.toStdString() + " as " + special.name);
        placeSpecial(special, path);
        QElapsedTimer timer;
        timer.start();
        AppRun app;
        ASSERT_TRUE(app.waitReady(kAnswerMs)) << app.allStderr().toStdString();
        EXPECT_LT(timer.elapsed(), kAnswerMs);
        EXPECT_LT(peakResidentKb(app.pid()), kResidentLimitKb);
        app.terminate();
        ASSERT_TRUE(app.waitFinished());
        EXPECT_EQ(app.exitCode(), 0) << app.allStderr().toStdString();
        check();
        clearPath(path);
    }
}

} // namespace

// Any program can open a vantrel:// link, so a link must never restart the app.
TEST(OutsideLinks, ARefusedLinkLeavesTheRunningCopyAloneAndTheSenderSaysWhy) {
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const qint64 pid = app.pid();
    const QStringList refused{
        "vantrel://%00/on", "vantrel://a b/on", "vantrel://awake/on#%zz",
        "vantrel://awake/on/" + QString(5000, 'x'), "vantrel://awake/on\nterminate",
    };
    for (const QString& link : refused) {
        SCOPED_TRACE(link.left(40).toStdString());
        const Ran sender = run(appPath(), {link});
        ASSERT_TRUE(sender.finished);
        EXPECT_EQ(sender.status, 1);
        EXPECT_TRUE(sender.err.contains("didn't take the link")) << sender.err.toStdString();
        EXPECT_EQ(app.process().state(), QProcess::Running);
        EXPECT_EQ(app.pid(), pid);
    }
    const Ran good = run(appPath(), {"vantrel://awake/open"});
    EXPECT_EQ(good.status, 0) << good.err.toStdString();
    EXPECT_TRUE(good.err.isEmpty()) << good.err.toStdString();
    EXPECT_EQ(app.process().state(), QProcess::Running);
    EXPECT_FALSE(app.allStderr().contains("vantrel: ready in", Qt::CaseSensitive) &&
                 app.allStderr().count("vantrel: ready in") > 1);
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitCode(), 0);
}

// The defaults file is set aside as an unreadable one and the app starts empty.
TEST(OutsideFiles, ASpecialDefaultsFileIsSetAside) {
    startsDespite("defaults file", defaultsFile(), [] {
        EXPECT_FALSE(isStillSpecial(defaultsFile()));
        const QStringList kept = QDir(QFileInfo(defaultsFile()).absolutePath()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const QString& n) { return n.contains("unreadable"); }))
            << kept.join(", ").toStdString();
        for (const QString& name : kept)
            if (name.contains("unreadable")) clearPath(QFileInfo(defaultsFile()).absolutePath() + "/" + name);
    });
}

// A staged import that is no file is not applied, and the settings stay.
TEST(OutsideFiles, ASpecialStagedImportIsLeftAndChangesNothing) {
    const QString staged = applicationSupport() + "/Pending Settings.plist";
    startsDespite("staged import", staged, [&] {
        EXPECT_TRUE(isStillSpecial(staged));
        const auto domain = readPlist(defaultsFile());
        EXPECT_FALSE(domain && domain->toMap().contains("__vantrelReset"));
    });
}

// The shared simulated-Mac state that is no file reads as empty.
TEST(OutsideFiles, ASpecialSharedStateReadsAsEmpty) {
    startsDespite("shared state", simRoot() + "/shared-state.json", [] {});
}

// `vantrel mcp` reads the app's defaults for keep_awake: a special file allows nothing, at once.
TEST(OutsideFiles, McpKeepAwakeWithASpecialDefaultsFileAnswersAtOnce) {
    const QByteArray input = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"keep_awake","arguments":{}}})"
                             "\n";
    for (const Special& special : specials()) {
        SCOPED_TRACE(special.name);
        placeSpecial(special, defaultsFile());
        const Ran mcp = run(commandPath(), {"mcp"}, {}, input);
        ASSERT_TRUE(mcp.finished);
        EXPECT_LT(mcp.elapsedMs, kAnswerMs);
        EXPECT_EQ(mcp.status, 0);
        EXPECT_TRUE(mcp.out.contains("The user hasn't allowed keep_awake.")) << mcp.out.toStdString();
        EXPECT_LT(childrenPeakResidentKb(), kResidentLimitKb);
        clearPath(defaultsFile());
    }
}

// Each agent's config as a special file: the installer refuses it, names it,
// and leaves it as it was.
TEST(OutsideFiles, McpInstallRefusesSpecialClientConfigs) {
    const QString home = qEnvironmentVariable("HOME");
    struct Client {
        const char* word;
        const char* display;
        QString path;
    };
    const Client clients[] = {
        {"claude", "Claude Code", home + "/.claude.json"},
        {"codex", "Codex", home + "/.codex/config.toml"},
        {"cursor", "Cursor", home + "/.cursor/mcp.json"},
    };
    for (const Client& client : clients) {
        for (const Special& special : specials()) {
            SCOPED_TRACE(std::string(client.word) + " " + special.name);
            placeSpecial(special, client.path);
            const Ran install = run(commandPath(), {"mcp", "install", "--client", client.word});
            ASSERT_TRUE(install.finished);
            EXPECT_LT(install.elapsedMs, kAnswerMs);
            EXPECT_EQ(install.status, 1);
            const QString says = std::strcmp(special.name, "folder") == 0 ? " is a folder, not a file" : " isn't a regular file";
            EXPECT_TRUE(install.out.startsWith((QString(client.display) + ": " + client.path + says).toUtf8()))
                << install.out.toStdString();
            EXPECT_TRUE(isStillSpecial(client.path));
            EXPECT_LT(childrenPeakResidentKb(), kResidentLimitKb);
            clearPath(client.path);
        }
    }
}

// Strangers holding every connection they can get don't shut our own command out.
TEST(OutsideConnections, AFloodOfRefusedPeersLeavesStatusAnswering) {
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QString socket = applicationSupport() + "/automation.sock";
    ASSERT_TRUE(QFileInfo::exists(socket));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socket).constData(), sizeof address.sun_path - 1);
    std::vector<int> held; // this test program is not Vantrel: each one is refused
    for (int i = 0; i < 256; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
        held.push_back(fd);
    }
    for (int round = 0; round < 3; ++round) {
        const Ran status = run(commandPath(), {"status", "--json"});
        ASSERT_TRUE(status.finished);
        EXPECT_EQ(status.status, 0) << status.err.toStdString();
        EXPECT_LT(status.elapsedMs, 3000);
        EXPECT_FALSE(status.err.contains("didn't answer"));
    }
    for (int fd : held) ::close(fd);
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

// The installer honours a config its owner made read-only, as root and as an
// ordinary user, and keeps a replaced file's mode and owner.
TEST(OutsideFiles, McpInstallerRespectsModesForRootAndOrdinaryUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "switches users: needs root";
    constexpr uid_t kNobody = 65534;
    // The checkout may be closed to that user: run a copy from a folder it can read.
    QTemporaryDir place(QDir::tempPath() + "/vantrel-installer-XXXXXX");
    ASSERT_TRUE(place.isValid());
    ::chmod(QFile::encodeName(place.path()).constData(), 0755);
    const QString exe = place.path() + "/Vantrel";
    ASSERT_TRUE(QFile::copy(appPath(), exe));
    ::chmod(QFile::encodeName(exe).constData(), 0755);

    for (const std::optional<uid_t> user : {std::optional<uid_t>(), std::optional<uid_t>(kNobody)}) {
        SCOPED_TRACE(user ? "as uid 65534" : "as root");
        const QString home = place.path() + (user ? "/nobody" : "/root");
        const QString cursor = home + "/.cursor/mcp.json";
        const QStringList env{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
                              "XDG_CACHE_HOME=" + home + "/.cache", "XDG_STATE_HOME=" + home + "/.local/state",
                              "XDG_RUNTIME_DIR=" + home + "/runtime"};
        auto prepare = [&](const std::function<void()>& make) {
            QDir(home).removeRecursively();
            QDir().mkpath(home + "/.cursor");
            make();
            if (user) {
                QProcess::execute("chown", {"-hR", QString::number(kNobody) + ":" + QString::number(kNobody), home});
            }
        };
        auto install = [&] { return run(exe, {"mcp", "install", "--client", "cursor"}, env, {}, user); };
        auto modeOf = [](const QString& p) {
            struct stat st {};
            ::stat(QFile::encodeName(p).constData(), &st);
            return st.st_mode & 07777;
        };

        // A read-only config.
        prepare([&] {
            QFile f(cursor);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"({"mcpServers":{}})");
            f.close();
            ::chmod(QFile::encodeName(cursor).constData(), 0444);
        });
        Ran ran = install();
        ASSERT_TRUE(ran.finished);
        EXPECT_EQ(ran.status, 1) << ran.out.toStdString() << ran.err.toStdString();
        EXPECT_TRUE(ran.out.contains((cursor + " is read-only, so it was left alone.").toUtf8())) << ran.out.toStdString();
        EXPECT_EQ(modeOf(cursor), 0444u);
        {
            QFile f(cursor);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray(R"({"mcpServers":{}})"));
        }

        // A folder.
        prepare([&] { QDir().mkpath(cursor); });
        ran = install();
        EXPECT_EQ(ran.status, 1);
        EXPECT_TRUE(ran.out.contains((cursor + " is a folder, not a file").toUtf8())) << ran.out.toStdString();
        EXPECT_TRUE(QFileInfo(cursor).isDir());

        // A link to a device.
        prepare([&] { QFile::link("/dev/zero", cursor); });
        ran = install();
        EXPECT_EQ(ran.status, 1);
        EXPECT_TRUE(ran.out.contains((cursor + " isn't a regular file").toUtf8())) << ran.out.toStdString();
        EXPECT_TRUE(QFileInfo(cursor).isSymLink());

        // A link to a writable file: written through, the link stays, the
        // target keeps its mode and its owner.
        const QString target = home + "/dotfiles/cursor.json";
        prepare([&] {
            QDir().mkpath(home + "/dotfiles");
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"({"mcpServers":{}})");
            f.close();
            ::chmod(QFile::encodeName(target).constData(), 0640);
            QFile::link(target, cursor);
        });
        ran = install();
        EXPECT_EQ(ran.status, 0) << ran.out.toStdString();
        EXPECT_TRUE(QFileInfo(cursor).isSymLink());
        EXPECT_EQ(modeOf(target), 0640u);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, user ? kNobody : 0u);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("vantrel"));
    }
}
