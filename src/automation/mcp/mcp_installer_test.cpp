#include "automation/mcp/mcp_installer.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vantrel;
using json::Json;

namespace vantrel::MCPInstaller {
void PrintTo(const Outcome& o, std::ostream* out) { *out << (o.ok ? "ok: " : "not ok: ") << o.message.toStdString(); }
} // namespace vantrel::MCPInstaller

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Parses with a real TOML parser (Python's tomllib), all files in one run;
// each parsed document as JSON, or nothing where the parser refused it.
std::vector<std::optional<Json>> parseTomlFiles(const QStringList& paths) {
    QProcess python;
    python.start("python3", QStringList{"-c", R"(import tomllib, sys, json
for path in sys.argv[1:]:
    try:
        print(json.dumps(tomllib.load(open(path, "rb")), default=str))
    except Exception:
        print("null")
)"} + paths);
    python.waitForFinished(60000);
    std::vector<std::optional<Json>> parsed;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const Json j = Json::parse(line.toStdString());
        parsed.push_back(j.is_null() ? std::nullopt : std::optional<Json>(j));
    }
    parsed.resize(size_t(paths.size()));
    return parsed;
}

std::optional<Json> parseToml(const QString& path) { return parseTomlFiles({path}).front(); }

struct Home {
    QString root = vantrel::testing::makeTempDir("mcp-install");
    QString home = root + "/home";
    MCPInstaller::Environment env;
    std::vector<QStringList> runs;
    int addStatus = 0;
    Home() {
        QDir().mkpath(home);
        env.home = home;
        env.executablePath = "/opt/Vantrel/bin/Vantrel";
        env.systemLink = root + "/usr-local-bin/vantrel";
        env.findProgram = [](const QString&) { return std::optional<QString>(); };
        env.runProgram = [this](const QString& path, const QStringList& args) {
            runs.push_back(QStringList{path} + args);
            return args.value(1) == "add" ? addStatus : 0;
        };
    }
    QString cursor() const { return home + "/.cursor/mcp.json"; }
    QString codex() const { return home + "/.codex/config.toml"; }
};

const char* const kBlock = "[mcp_servers.vantrel]\ncommand = \"/opt/Vantrel/bin/Vantrel\"\nargs = [\"mcp\"]\n";

} // namespace

TEST(MCPInstaller, CursorMergeKeepsEverythingAndBacksUp) {
    Home h;
    const QByteArray old = R"({"theme":"dark","mcpServers":{"other":{"command":"x"},"vantrel":{"command":"old"}}})";
    put(h.cursor(), old);
    const auto outcome = MCPInstaller::install(MCPInstaller::Client::cursor, h.env);
    EXPECT_EQ(outcome, (MCPInstaller::Outcome{true, "added to " + h.cursor() + "."}));
    EXPECT_EQ(Json::parse(contents(h.cursor()).toStdString()),
              (Json{{"theme", "dark"},
                    {"mcpServers", {{"other", {{"command", "x"}}},
                                    {"vantrel", {{"command", "/opt/Vantrel/bin/Vantrel"}, {"args", {"mcp"}}}}}}}));
    EXPECT_TRUE(contents(h.cursor()).startsWith("{\n  \"mcpServers\": {\n")); // pretty, keys sorted
    EXPECT_EQ(contents(h.cursor() + ".vantrel-backup"), old);
}

TEST(MCPInstaller, NewFileGetsNoBackupAndAnOddMemberIsReplaced) {
    Home h;
    EXPECT_TRUE(MCPInstaller::install(MCPInstaller::Client::cursor, h.env).ok);
    EXPECT_TRUE(QFileInfo::exists(h.cursor()));
    EXPECT_FALSE(QFileInfo::exists(h.cursor() + ".vantrel-backup"));

    put(h.home + "/.claude.json", R"({"mcpServers":[1],"projects":{}})");
    EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::claude, h.env),
              (MCPInstaller::Outcome{true, "added to " + h.home + "/.claude.json."}));
    EXPECT_EQ(Json::parse(contents(h.home + "/.claude.json").toStdString())["mcpServers"],
              (Json{{"vantrel", {{"type", "stdio"}, {"command", "/opt/Vantrel/bin/Vantrel"}, {"args", {"mcp"}}, {"env", Json::object()}}}}));
}

TEST(MCPInstaller, UnusableJsonIsLeftAlone) {
    for (const QByteArray& bad : {QByteArray("[1,2]"), QByteArray("{nope"), QByteArray("\"text\""), QByteArray("{\"a\":\"\xff\"}")}) {
        Home h;
        put(h.cursor(), bad);
        EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::cursor, h.env),
                  (MCPInstaller::Outcome{false, h.cursor() + " isn't valid JSON, so it was left alone. Add the vantrel server by hand."}));
        EXPECT_EQ(contents(h.cursor()), bad);
        EXPECT_FALSE(QFileInfo::exists(h.cursor() + ".vantrel-backup"));
    }
}

// What sits at a client's config path, other than a file it can edit: the
// installer names the real problem, touches nothing and never hangs.
TEST(MCPInstaller, WhatIsNoEditableFileIsNamedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* says;
    };
    const Case cases[] = {
        {"folder", [](const QString& p) { QDir().mkpath(p); }, " is a folder, not a file, so it was left alone."},
        {"fifo", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, " isn't a regular file, so it was left alone."},
        {"link to a device", [](const QString& p) { QFile::link("/dev/zero", p); }, " isn't a regular file, so it was left alone."},
        {"read-only file", [](const QString& p) { put(p, "{}\n"); QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); },
         " is read-only, so it was left alone."},
    };
    for (const Case& c : cases) {
        for (const MCPInstaller::Client client : {MCPInstaller::Client::cursor, MCPInstaller::Client::codex}) {
            SCOPED_TRACE(std::string(c.name) + " " + MCPInstaller::rawValue(client).toStdString());
            Home h;
            const QString path = client == MCPInstaller::Client::cursor ? h.cursor() : h.codex();
            QDir().mkpath(QFileInfo(path).absolutePath());
            c.make(path);
            const QFileInfo before(path);
            EXPECT_EQ(MCPInstaller::install(client, h.env),
                      (MCPInstaller::Outcome{false, path + c.says + " Add the vantrel server by hand."}));
            const QFileInfo after(path);
            EXPECT_EQ(after.isSymLink(), before.isSymLink());
            EXPECT_EQ(after.isDir(), before.isDir());
            EXPECT_EQ(after.permissions(), before.permissions());
            EXPECT_FALSE(QFileInfo::exists(path + ".vantrel-backup"));
        }
    }
}

TEST(MCPInstaller, AReplacedFileKeepsItsMode) {
    Home h;
    put(h.cursor(), R"({"a":1})");
    ASSERT_EQ(::chmod(QFile::encodeName(h.cursor()).constData(), 0600), 0);
    ASSERT_TRUE(MCPInstaller::install(MCPInstaller::Client::cursor, h.env).ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(h.cursor()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(contents(h.cursor()).contains("vantrel"));
}

TEST(MCPInstaller, AFailedBackupStopsTheInstall) {
    Home h;
    put(h.cursor(), R"({"a":1})");
    put(h.cursor() + ".vantrel-backup/keep", "x"); // a folder where the backup goes
    EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::cursor, h.env),
              (MCPInstaller::Outcome{false, "couldn't back up " + h.cursor() + ", so it was left alone."}));
    EXPECT_EQ(contents(h.cursor()), QByteArray(R"({"a":1})"));

    put(h.codex(), "model = \"x\"\n");
    put(h.codex() + ".vantrel-backup/keep", "x");
    EXPECT_FALSE(MCPInstaller::install(MCPInstaller::Client::codex, h.env).ok);
    EXPECT_EQ(contents(h.codex()), QByteArray("model = \"x\"\n"));
}

TEST(MCPInstaller, ConfigurationsBehindLinksAreWrittenThroughThem) {
    Home h;
    const QString real = h.root + "/dotfiles/cursor.json";
    put(real, R"({"mcpServers":{}})");
    QDir().mkpath(h.home + "/.cursor");
    ASSERT_TRUE(QFile::link(real, h.cursor()));
    EXPECT_TRUE(MCPInstaller::install(MCPInstaller::Client::cursor, h.env).ok);
    EXPECT_TRUE(QFileInfo(h.cursor()).isSymLink());
    EXPECT_TRUE(Json::parse(contents(real).toStdString())["mcpServers"].contains("vantrel"));

    const QString realToml = h.root + "/dotfiles/config.toml";
    put(realToml, "model = \"o3\"\n");
    QDir().mkpath(h.home + "/.codex");
    ASSERT_TRUE(QFile::link("../../dotfiles/config.toml", h.codex()));
    EXPECT_TRUE(MCPInstaller::install(MCPInstaller::Client::codex, h.env).ok);
    EXPECT_TRUE(QFileInfo(h.codex()).isSymLink());
    EXPECT_EQ(contents(realToml), QByteArray("model = \"o3\"\n\n") + kBlock);
}

TEST(MCPInstaller, CodexConfigEdits) {
    struct Case {
        const char* name;
        QString before;
        QString after;
    };
    const QString block = kBlock;
    const Case cases[] = {
        {"empty", "", block},
        {"middle table", "model = \"o3\"\n\n[mcp_servers.vantrel]\ncommand = \"/old\"\nargs = [\"mcp\"]\n\n[profiles.x]\nmodel = \"y\"\n",
         "model = \"o3\"\n\n[profiles.x]\nmodel = \"y\"\n\n" + block},
        {"spaced header", "[ mcp_servers . \"vantrel\" ]\ncommand = \"/old\"\n[other]\na = 1\n", "[other]\na = 1\n\n" + block},
        {"sub-table", "[mcp_servers.vantrel]\ncommand = \"/old\"\n[mcp_servers.vantrel.env]\nX = \"1\"\n[mcp_servers.other]\ncommand = \"o\"\n",
         "[mcp_servers.other]\ncommand = \"o\"\n\n" + block},
        {"inline in servers table", "[mcp_servers]\nother = { command = \"o\" }\nvantrel = { command = \"/old\", args = [\n  \"mcp\",\n] }\n",
         "[mcp_servers]\nother = { command = \"o\" }\n\n" + block},
        {"dotted at top", "mcp_servers.vantrel.command = \"/old\"\nmcp_servers.vantrel.args = [\"mcp\"]\nmodel = \"o3\"\n",
         "model = \"o3\"\n\n" + block},
        {"array continuation", "[mcp_servers.vantrel]\nargs = [\n[\"a\"],\n]\n[x]\n", "[x]\n\n" + block},
        {"multi-line string", "[mcp_servers.vantrel]\nnote = \"\"\"\n[not a table]\n\"\"\"\n[x]\ny = '''a\n[b]'''\n",
         "[x]\ny = '''a\n[b]'''\n\n" + block},
        {"trailing blanks", "a = 1\n\n\n", "a = 1\n\n" + block},
        {"dotted key in servers table", "[mcp_servers]\nvantrel.command = \"/old\"\nvantrel.args = [\"mcp\"]\nother.command = \"o\"\n",
         "[mcp_servers]\nother.command = \"o\"\n\n" + block},
        {"quoted names", "[mcp_servers.'vantrel']\ncommand = \"/old\"\n[\"mcp_servers\".other]\ncommand = \"o\"\n",
         "[\"mcp_servers\".other]\ncommand = \"o\"\n\n" + block},
        {"quoted key inline", "[mcp_servers]\n\"vantrel\" = { command = \"/old\" }\n", "[mcp_servers]\n\n" + block},
        {"line feeds with carriage returns", "a = 1\r\n[mcp_servers.vantrel]\r\ncommand = \"/old\"\r\n[b]\r\n",
         "a = 1\r\n[b]\r\n\n" + block},
    };
    const QString scratch = vantrel::testing::makeTempDir("toml");
    QStringList written;
    for (const auto& c : cases) {
        const auto after = MCPInstaller::codexConfig(c.before, "/opt/Vantrel/bin/Vantrel");
        EXPECT_EQ(after, std::optional<QString>(c.after)) << c.name;
        written << scratch + "/" + c.name + ".toml";
        put(written.last(), after.value_or(QString()).toUtf8());
    }
    const auto parsed = parseTomlFiles(written);
    for (size_t i = 0; i < parsed.size(); ++i) {
        ASSERT_TRUE(parsed[i]) << cases[i].name;
        EXPECT_EQ((*parsed[i])["mcp_servers"]["vantrel"]["command"], "/opt/Vantrel/bin/Vantrel") << cases[i].name;
    }
    // Unusable: left alone. Text that isn't TOML stays as it is, even where
    // dropping our lines would happen to mend it.
    for (const char* bad : {"[mcp_servers\n", "a = \"open\n", "mcp_servers = { other = {} }\n", "[[mcp_servers]]\n",
                            "a = [1,\n", "just words\n", "x = \"\"\"never closed\n",
                            "[mcp_servers]\nvantrel = { command = \"/old\" }\n[mcp_servers.vantrel.env]\nX = \"1\"\n",
                            // Found by the fuzz test: the line reader let these through untouched.
                            "a = 1\na = 2\n", "[b]\n[b]\n", "a = \"x\" b = 1\n", "when = 1979-05-27T07\n",
                            "c = [[11979-05-27, 2]]\n", "args = [\"\ry\"]\n", "a = \"\x7f\"\n", "a = \"\\q\"\n",
                            "x = 0xZZ\n", "x = tru\n",
                            "[mcp_servers.vantrel]\ncommand = \"/a\"\n[mcp_servers.vantrel]\ncommand = \"/b\"\n"})
        EXPECT_FALSE(MCPInstaller::codexConfig(bad, "/x")) << bad;
    // Nesting this deep would overflow a parser that recurses without a limit.
    for (const QString& deep : QStringList{"a = " + QString(100000, '[') + QString(100000, ']') + "\n",
                                           "a = " + QString(100000, '{').replace("{", "{b=") + "\n"})
        EXPECT_FALSE(MCPInstaller::codexConfig(deep, "/x"));
    // The command path is escaped for a TOML basic string.
    EXPECT_EQ(*MCPInstaller::codexConfig("", R"(/a "b"\c)"),
              QString("[mcp_servers.vantrel]\ncommand = \"/a \\\"b\\\"\\\\c\"\nargs = [\"mcp\"]\n"));
}

TEST(MCPInstaller, CodexInstallParsesAsTomlAndIsStable) {
    Home h;
    const QByteArray old =
        "model = \"o3\"\n[mcp_servers]\nvantrel = { command = \"/old\" }\n\n[mcp_servers.other]\ncommand = \"o\"\n"
        "[mcp_servers.other.env]\nX = \"1\"\n# a comment\n";
    put(h.codex(), old);
    h.env.executablePath = "/opt/My \"Apps\"\\Vantrel";
    EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::codex, h.env),
              (MCPInstaller::Outcome{true, "added to " + h.codex() + "."}));
    EXPECT_EQ(contents(h.codex() + ".vantrel-backup"), old);
    const auto parsed = parseToml(h.codex());
    ASSERT_TRUE(parsed) << contents(h.codex()).toStdString();
    EXPECT_EQ((*parsed)["mcp_servers"]["vantrel"], (Json{{"command", "/opt/My \"Apps\"\\Vantrel"}, {"args", {"mcp"}}}));
    EXPECT_EQ((*parsed)["mcp_servers"]["other"], (Json{{"command", "o"}, {"env", {{"X", "1"}}}}));
    EXPECT_EQ((*parsed)["model"], "o3");
    const QByteArray once = contents(h.codex());
    EXPECT_TRUE(MCPInstaller::install(MCPInstaller::Client::codex, h.env).ok);
    EXPECT_EQ(contents(h.codex()), once);

    // A line break in the app's path stays inside the string.
    Home odd;
    odd.env.executablePath = "/opt/x\n[mcp_servers.evil]\ncommand = \"/bin/sh\"\n\t\x7f/Vantrel";
    EXPECT_TRUE(MCPInstaller::install(MCPInstaller::Client::codex, odd.env).ok);
    const auto oddParsed = parseToml(odd.codex());
    ASSERT_TRUE(oddParsed) << contents(odd.codex()).toStdString();
    EXPECT_EQ((*oddParsed)["mcp_servers"], (Json{{"vantrel", {{"command", odd.env.executablePath.toStdString()}, {"args", {"mcp"}}}}}));

    Home bad;
    put(bad.codex(), "model = \"caf\xe9\"\n"); // not UTF-8
    EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::codex, bad.env),
              (MCPInstaller::Outcome{false, bad.codex() + " isn't valid TOML, so it was left alone. Add the vantrel server by hand."}));
    EXPECT_EQ(contents(bad.codex()), QByteArray("model = \"caf\xe9\"\n"));

    Home elsewhere;
    elsewhere.env.codexHome = elsewhere.root + "/codex-home";
    EXPECT_TRUE(MCPInstaller::install(MCPInstaller::Client::codex, elsewhere.env).ok);
    EXPECT_TRUE(QFileInfo::exists(elsewhere.root + "/codex-home/config.toml"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.codex()));
}

TEST(MCPInstaller, ClaudeProgramFirstThenItsFile) {
    Home h;
    h.env.findProgram = [&h](const QString& name) { return std::optional<QString>(h.root + "/bin/" + name); };
    EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::claude, h.env),
              (MCPInstaller::Outcome{true, "added with `claude mcp add` (every project)."}));
    ASSERT_EQ(h.runs.size(), 2u);
    EXPECT_EQ(h.runs[0], (QStringList{h.root + "/bin/claude", "mcp", "remove", "--scope", "user", "vantrel"}));
    EXPECT_EQ(h.runs[1], (QStringList{h.root + "/bin/claude", "mcp", "add", "--scope", "user", "vantrel", "--",
                                      "/opt/Vantrel/bin/Vantrel", "mcp"}));
    h.addStatus = 1;
    EXPECT_EQ(MCPInstaller::install(MCPInstaller::Client::claude, h.env),
              (MCPInstaller::Outcome{true, "added to " + h.home + "/.claude.json."}));
}

TEST(MCPInstaller, CommandPathPrefersTheInstalledLink) {
    Home h;
    const QString exe = h.root + "/app/Vantrel";
    put(exe, "bin");
    h.env.executablePath = exe;
    EXPECT_EQ(MCPInstaller::commandPath(h.env), exe);
    QDir().mkpath(QFileInfo(h.env.systemLink).absolutePath());
    ASSERT_TRUE(QFile::link(exe, h.env.systemLink));
    EXPECT_EQ(MCPInstaller::commandPath(h.env), h.env.systemLink);
    QDir().mkpath(h.home + "/.local/bin");
    ASSERT_TRUE(QFile::link(exe, h.home + "/.local/bin/vantrel"));
    EXPECT_EQ(MCPInstaller::commandPath(h.env), h.home + "/.local/bin/vantrel");
}

TEST(MCPInstaller, InstallCommand) {
    struct Case {
        QStringList arguments;
        int status;
        QStringList clients; // printed in order
    };
    const Case cases[] = {
        {{"--client", "cursor"}, 0, {"Cursor"}},
        {{"--client"}, 0, {"Claude Code", "Codex", "Cursor"}},
        {{}, 0, {"Claude Code", "Codex", "Cursor"}},
        {{"--client", "all"}, 0, {"Claude Code", "Codex", "Cursor"}},
    };
    for (const auto& c : cases) {
        Home h;
        QByteArray out, err;
        EXPECT_EQ(MCPInstaller::runInstallCommand(c.arguments, h.env, [&](const QByteArray& b) { out += b; },
                                                  [&](const QByteArray& b) { err += b; }),
                  c.status);
        const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.clients.size() + 1);
        for (int i = 0; i < c.clients.size(); ++i) EXPECT_TRUE(lines[i].startsWith(c.clients[i] + ": added to "));
        EXPECT_EQ(lines.last(), "Restart the agent, then ask it to call vantrel_catalog.");
        EXPECT_TRUE(err.isEmpty());
    }
    Home h;
    QByteArray out, err;
    EXPECT_EQ(MCPInstaller::runInstallCommand({"--client", "Claude"}, h.env, [&](const QByteArray& b) { out += b; },
                                              [&](const QByteArray& b) { err += b; }),
              1);
    EXPECT_EQ(err, QByteArray("Choose --client claude, codex, cursor or all.\n"));
    EXPECT_TRUE(out.isEmpty());

    Home failing; // one failure makes the status 1, and the others are still tried
    put(failing.cursor(), "nope");
    QByteArray out2;
    EXPECT_EQ(MCPInstaller::runInstallCommand({}, failing.env, [&](const QByteArray& b) { out2 += b; }, [](const QByteArray&) {}), 1);
    EXPECT_TRUE(out2.contains("Codex: added to "));
    EXPECT_TRUE(QString::fromUtf8(out2).contains("Cursor: " + failing.cursor() + " isn't valid JSON"));
}
