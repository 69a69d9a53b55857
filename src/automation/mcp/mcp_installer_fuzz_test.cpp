// Feeds the config.toml editor thousands of broken configurations, made by
// seeded random edits of real-looking ones, and checks every file it would
// write with Python's tomllib in one run.
#include "automation/mcp/mcp_installer.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace vantrel;

namespace {

constexpr int kInputs = 2000;
constexpr std::uint32_t kSeed = 20261217;

const std::array<const char*, 5> kSeeds{{
    "# Codex settings\nmodel = \"o3\"\napproval_policy = \"on-request\"\n\n[shell_environment_policy]\n"
    "inherit = \"core\"\nexclude = [\"AWS_*\", \"AZURE_*\"]\n\n[mcp_servers.github]\ncommand = \"npx\"\n"
    "args = [\"-y\", \"@modelcontextprotocol/server-github\"]\nenv = { \"GITHUB_TOKEN\" = \"x\" }\n\n"
    "[mcp_servers.vantrel]\ncommand = \"/old/vantrel\"\nargs = [\"mcp\"]\n\n[profiles.fast]\nmodel = \"o4-mini\"\n",
    "model = 'o3' # literal\nnotes = \"\"\"\nline one\n[not.a.table]\n\"\"\"\nraw = '''\n\\no escape'''\n"
    "[mcp_servers]\nvantrel = { command = \"/old\", args = [\n  \"mcp\", # comment in an array\n] }\n"
    "other.command = \"o\"\n[[profiles_list]]\nname = \"a\"\n[[profiles_list]]\nname = \"b\"\n",
    "mcp_servers.vantrel.command = \"/old\"\nmcp_servers.vantrel.args = [\"mcp\"]\nwhen = 1979-05-27T07:32:00Z\n"
    "ratio = 0.5\nbig = 1_000_000\nhex = 0xDEAD_beef\nodd = nan\nhuge = +inf\n\"quoted key\" = \"caf\\u00e9\"\n",
    "a = 1\r\n[mcp_servers.'vantrel']\r\ncommand = \"/old\"\r\n[mcp_servers.vantrel.env]\r\nX = \"1\"\r\n[b]\r\nc = [[1, 2], [\"x\"]]\r\n",
    "",
}};

// Pieces that TOML gives meaning to, and names the editor looks for.
const std::array<const char*, 36> kTokens{{
    "[", "]", "[[", "]]", "{", "}", "\"", "'", "\"\"\"", "'''", "=", ".", ",", "#", "\n", "\r\n", "\r", "\\",
    " ", "\t", "mcp_servers", "vantrel", "mcp_servers.vantrel", "[mcp_servers.vantrel]\n", "[mcp_servers]\n",
    "[[mcp_servers]]\n", "x = 1\n", "\\u00e9", "\xc3\xa9", "\x7f", "\x01", "1979-05-27", "nan", "true", "0x1F", "\"\"",
}};

QByteArray mutate(QByteArray text, std::mt19937& random) {
    auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n)(random)); };
    const int edits = int(pick(3)) + 1;
    for (int e = 0; e < edits; ++e) {
        const QList<QByteArray> lines = text.split('\n');
        switch (pick(6)) {
        case 0: // a token in
            text.insert(pick(text.size()), kTokens[size_t(pick(kTokens.size() - 1))]);
            break;
        case 1: // a few bytes out
            if (!text.isEmpty()) text.remove(pick(text.size() - 1), pick(8) + 1);
            break;
        case 2: // a byte replaced by a token
            if (!text.isEmpty()) text.replace(pick(text.size() - 1), 1, kTokens[size_t(pick(kTokens.size() - 1))]);
            break;
        case 3: { // a line twice
            QList<QByteArray> out = lines;
            const qsizetype at = pick(out.size() - 1);
            out.insert(at, out[at]);
            text = out.join('\n');
            break;
        }
        case 4: { // two lines swapped
            QList<QByteArray> out = lines;
            out.swapItemsAt(pick(out.size() - 1), pick(out.size() - 1));
            text = out.join('\n');
            break;
        }
        case 5: // cut short
            text.truncate(pick(text.size()));
            break;
        default: // a line of another seed
            text.insert(pick(text.size()), QByteArray(kSeeds[size_t(pick(kSeeds.size() - 1))]).split('\n').value(1) + '\n');
            break;
        }
    }
    return text;
}

// Every written file parses, holds our server as written and, when the input
// parsed, the same settings otherwise. One line per fault.
const char* const kChecker = R"(import json, os, sys, tomllib
folder = sys.argv[1]
def others(doc):
    servers = doc.get("mcp_servers")
    if isinstance(servers, dict):
        servers.pop("vantrel", None)
        if not servers:
            doc.pop("mcp_servers")
    return json.dumps(doc, sort_keys=True, default=str)
def load(path):
    try:
        with open(path, "rb") as f:
            return tomllib.load(f)
    except (tomllib.TOMLDecodeError, UnicodeDecodeError):
        return None
for name in sorted(os.listdir(folder)):
    if not name.endswith(".in"):
        continue
    n = name[:-3]
    command = open(os.path.join(folder, n + ".command"), encoding="utf-8").read()
    before = load(os.path.join(folder, name))
    out = os.path.join(folder, n + ".out")
    if not os.path.exists(out):
        if before is not None and "mcp_servers" not in before:
            print(n, "refused a TOML file that has no mcp_servers")
        continue
    after = load(out)
    if after is None:
        print(n, "wrote a file that isn't TOML")
        continue
    if after.get("mcp_servers", {}).get("vantrel") != {"command": command, "args": ["mcp"]}:
        print(n, "our server isn't as written")
    if before is None:
        print(n, "accepted a file that isn't TOML")
    elif others(before) != others(after):
        print(n, "changed other settings")
)";

} // namespace

TEST(MCPInstallerFuzz, BrokenConfigsNeverCrashAndEveryWrittenFileIsToml) {
    const QString folder = vantrel::testing::makeTempDir("toml-fuzz");
    std::mt19937 random(kSeed);
    const QStringList commands{"/opt/Vantrel/bin/Vantrel", "/home/a b/\"Apps\"\\Vantrel", "/opt/x\n[evil]\ny = 1\t\x7f"};
    int accepted = 0;
    for (int i = 0; i < kInputs; ++i) {
        const QByteArray input = mutate(kSeeds[size_t(i) % kSeeds.size()], random);
        const QString command = commands[i % commands.size()];
        const QString name = folder + "/" + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        QFile in(name + ".in");
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(input);
        in.close();
        QFile commandFile(name + ".command");
        ASSERT_TRUE(commandFile.open(QIODevice::WriteOnly));
        commandFile.write(command.toUtf8());
        commandFile.close();

        QStringDecoder decoder(QStringDecoder::Utf8); // as the installer reads the file
        const QString text = decoder(input);
        if (decoder.hasError()) continue;
        const std::optional<QString> output = MCPInstaller::codexConfig(text, command);
        if (!output) continue;
        ++accepted;
        // Installing again changes nothing.
        EXPECT_EQ(MCPInstaller::codexConfig(*output, command), output) << name.toStdString();
        QFile out(name + ".out");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(output->toUtf8());
    }
    // The edits leave a fair share of files usable, so both paths are exercised.
    EXPECT_GT(accepted, kInputs / 10);
    EXPECT_LT(accepted, kInputs * 9 / 10);

    QProcess python;
    python.start("python3", {"-c", kChecker, folder});
    ASSERT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QByteArray faults = python.readAllStandardOutput();
    EXPECT_TRUE(faults.isEmpty()) << "inputs and outputs are in " << folder.toStdString() << "\n" << faults.toStdString();
}
