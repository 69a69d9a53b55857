#include "automation/mcp/mcp_installer.h"

#include "automation/installer/command_installer.h"
#include "kit/base/checked_file.h"
#include "kit/base/json.h"
#include "platform/process/proc_folder.h"
#include "platform/process/process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

namespace vantrel::MCPInstaller {

using json::Json;

const std::vector<Client>& allClients() {
    static const std::vector<Client> clients{Client::claude, Client::codex, Client::cursor};
    return clients;
}

QString rawValue(Client client) {
    switch (client) {
    case Client::claude: return QStringLiteral("claude");
    case Client::codex: return QStringLiteral("codex");
    case Client::cursor: return QStringLiteral("cursor");
    }
    return {};
}

QString displayName(Client client) {
    switch (client) {
    case Client::claude: return QStringLiteral("Claude Code");
    case Client::codex: return QStringLiteral("Codex");
    case Client::cursor: return QStringLiteral("Cursor");
    }
    return {};
}

std::optional<Client> clientNamed(const QString& raw) {
    for (Client c : allClients())
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

QString executablePath() {
    return selfExecutable();
}

Environment standardEnvironment() {
    Environment environment;
    environment.home = QDir::homePath();
    environment.executablePath = executablePath();
    // An empty CODEX_HOME names no folder; Codex then uses ~/.codex too.
    if (const QString codexHome = qEnvironmentVariable("CODEX_HOME"); !codexHome.isEmpty()) environment.codexHome = codexHome;
    environment.findProgram = [home = environment.home](const QString& name) { return findProgram(name, home); };
    environment.runProgram = &runProgram;
    return environment;
}

QString commandPath(const Environment& environment) {
    auto resolvesHere = [&](const QString& path) {
        const QFileInfo info(path);
        return info.exists() && info.canonicalFilePath() == environment.executablePath;
    };
    const QString userLink = CommandInstaller(environment.home, {}).linkPath();
    if (resolvesHere(userLink)) return userLink;
    if (resolvesHere(environment.systemLink)) return environment.systemLink;
    return environment.executablePath;
}

std::optional<QString> findProgram(const QString& name, const QString& home) {
    const QStringList candidates{"/opt/homebrew/bin/" + name, "/usr/local/bin/" + name, home + "/.local/bin/" + name,
                                 home + "/.claude/local/" + name, home + "/.npm-global/bin/" + name};
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return candidate;
    }
    return std::nullopt;
}

int runProgram(const QString& path, const QStringList& arguments) {
    ProcessRunner runner;
    ProcessRequest request;
    request.program = path;
    request.arguments = arguments;
    request.timeout = 120;
    const ProcessResult result = runner.run(request); // output is collected and dropped
    if (result.failedToStart) return -1;
    return result.exitStatus;
}

QString backupPath(const QString& file) { return file + QStringLiteral(".vantrel-backup"); }

bool backUp(const QString& file) {
    const QString backup = backupPath(file);
    QFile::remove(backup);
    return QFile::copy(file, backup);
}

namespace {

// The file a path names, following symbolic links, so a configuration kept
// behind a link is written where it lives and the link stays.
QString writeTarget(const QString& path) {
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink()) return current;
        QString target = info.symLinkTarget();
        if (target.isEmpty()) return current;
        current = QDir::cleanPath(target);
    }
    return current;
}

// An agent's configuration is a few kilobytes; Claude Code's grows with its
// history, so the limit is generous, but a device or a FIFO is never read.
constexpr qint64 kConfigFileLimit = 64 * 1024 * 1024;

const QString kByHand = QStringLiteral(" Add the vantrel server by hand.");

// The file's bytes, nothing when there is no file, or the refusal to show.
Result<std::optional<QByteArray>, Outcome> readConfig(const QString& path) {
    auto read = readOutsideFile(path, kConfigFileLimit, FollowLinks::yes);
    if (read) return std::optional<QByteArray>(std::move(read).value());
    QString why;
    switch (read.error().problem) {
    case OutsideFileProblem::missing: return std::optional<QByteArray>();
    case OutsideFileProblem::isFolder: why = QStringLiteral(" is a folder, not a file"); break;
    case OutsideFileProblem::notRegular: why = QStringLiteral(" isn't a regular file"); break;
    case OutsideFileProblem::tooLarge: why = QStringLiteral(" is too large for an agent's settings"); break;
    case OutsideFileProblem::unreadable: why = QStringLiteral(" can't be read"); break;
    }
    return fail(Outcome{false, path + why + QStringLiteral(", so it was left alone.") + kByHand});
}

// A file its owner made read-only stays as it is, whoever runs this (root
// could replace it otherwise).
std::optional<Outcome> refuseReadOnly(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    if (info.st_mode & S_IWUSR) return std::nullopt;
    return Outcome{false, path + QStringLiteral(" is read-only, so it was left alone.") + kByHand};
}

Outcome writeFile(const QString& path, const QByteArray& bytes) {
    const QString target = writeTarget(path);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {false, QStringLiteral("couldn't write ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
    struct stat before {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &before) == 0;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {false, QStringLiteral("couldn't write ") + path + QStringLiteral(": ") + file.errorString()};
    // The new file takes the old one's place with its mode and owner (root
    // writing a user's file must not leave it root's).
    if (replacing && file.handle() >= 0) {
        if (::geteuid() == 0) (void)!::fchown(file.handle(), before.st_uid, before.st_gid);
        (void)!::fchmod(file.handle(), before.st_mode & 07777);
    }
    if (!file.commit())
        return {false, QStringLiteral("couldn't write ") + path + QStringLiteral(": ") + file.errorString()};
    return {true, QStringLiteral("added to ") + path + '.'};
}

Outcome backupFailed(const QString& path) {
    return {false, QStringLiteral("couldn't back up ") + path + QStringLiteral(", so it was left alone.")};
}

} // namespace

Outcome mergeJSON(const QString& file, const QString& key, const Json& entry) {
    const auto read = readConfig(file);
    if (!read) return read.error();
    Json root = Json::object();
    const Outcome invalid{false, file + QStringLiteral(" isn't valid JSON, so it was left alone.") + kByHand};
    if (read.value()) {
        if (auto readOnly = refuseReadOnly(file)) return *readOnly;
        const std::optional<Json> parsed = json::parse(*read.value());
        if (!parsed || !parsed->is_object()) return invalid;
        root = *parsed;
        if (!backUp(file)) return backupFailed(file);
    }
    const std::string k = key.toStdString();
    Json servers = root.contains(k) && root[k].is_object() ? root[k] : Json::object();
    servers["vantrel"] = entry;
    root[k] = servers;
    std::string text;
    try {
        text = root.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return {false, QStringLiteral("couldn't write its settings.")};
    }
    return writeFile(file, QByteArray(text.data(), qsizetype(text.size())));
}

Outcome installCodex(const QString& file, const QString& command) {
    const auto read = readConfig(file);
    if (!read) return read.error();
    if (read.value()) {
        if (auto readOnly = refuseReadOnly(file)) return *readOnly;
    }
    const Outcome unusable{false, file + QStringLiteral(" isn't valid TOML, so it was left alone.") + kByHand};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(read.value().value_or(QByteArray()));
    if (decoder.hasError()) return unusable;
    const std::optional<QString> updated = codexConfig(text, command);
    if (!updated) return unusable;
    if (!text.isEmpty() && !backUp(file)) return backupFailed(file);
    return writeFile(file, updated->toUtf8());
}

Outcome install(Client client, const Environment& environment) {
    const QString command = commandPath(environment);
    switch (client) {
    case Client::claude: {
        if (environment.findProgram && environment.runProgram) {
            if (const auto claude = environment.findProgram(QStringLiteral("claude"))) {
                environment.runProgram(*claude, {"mcp", "remove", "--scope", "user", "vantrel"});
                if (environment.runProgram(*claude, {"mcp", "add", "--scope", "user", "vantrel", "--", command, "mcp"}) == 0)
                    return {true, QStringLiteral("added with `claude mcp add` (every project).")};
            }
        }
        return mergeJSON(environment.home + QStringLiteral("/.claude.json"), QStringLiteral("mcpServers"),
                         Json{{"type", "stdio"}, {"command", command}, {"args", {"mcp"}}, {"env", Json::object()}});
    }
    case Client::codex: {
        const QString folder = environment.codexHome ? *environment.codexHome : environment.home + QStringLiteral("/.codex");
        return installCodex(folder + QStringLiteral("/config.toml"), command);
    }
    case Client::cursor:
        return mergeJSON(environment.home + QStringLiteral("/.cursor/mcp.json"), QStringLiteral("mcpServers"),
                         Json{{"command", command}, {"args", {"mcp"}}});
    }
    return {false, {}};
}

int runInstallCommand(const QStringList& arguments, const Environment& environment,
                      const std::function<void(const QByteArray&)>& out, const std::function<void(const QByteArray&)>& err) {
    QString word = QStringLiteral("all");
    const int flag = int(arguments.indexOf(QStringLiteral("--client")));
    if (flag >= 0 && flag + 1 < arguments.size()) word = arguments.at(flag + 1);
    std::vector<Client> clients;
    if (word == QLatin1String("all")) {
        clients = allClients();
    } else if (const auto client = clientNamed(word)) {
        clients.push_back(*client);
    } else {
        err("Choose --client claude, codex, cursor or all.\n");
        return 1;
    }
    bool allOk = true;
    for (Client client : clients) {
        const Outcome outcome = install(client, environment);
        allOk = allOk && outcome.ok;
        out((displayName(client) + QStringLiteral(": ") + outcome.message).toUtf8() + '\n');
    }
    out("Restart the agent, then ask it to call vantrel_catalog.\n");
    return allOk ? 0 : 1;
}

namespace {

// config.toml is edited as lines, never rewritten from a parse, so the
// user's formatting and comments stay. This reader knows just enough TOML to
// find whole statements (values may span lines) and their key paths.
class TomlStatements {
public:
    struct Statement {
        int first = 0;
        int last = 0;        // inclusive
        bool header = false; // [table] or [[array of tables]]
        bool arrayHeader = false;
        QStringList path;    // header path, or the key path of a key/value (empty for blank lines and comments)
    };

    explicit TomlStatements(const QStringList& lines) : m_lines(lines) {}

    // False when the text isn't TOML as far as this reader can tell.
    bool read(std::vector<Statement>& out) {
        int i = 0;
        while (i < m_lines.size()) {
            Statement s;
            s.first = i;
            const QString line = m_lines[i];
            int pos = skipSpace(line, 0);
            if (pos >= line.size() || line[pos] == '#') {
                s.last = i++;
                out.push_back(s);
                continue;
            }
            if (line[pos] == '[') {
                s.header = true;
                s.arrayHeader = pos + 1 < line.size() && line[pos + 1] == '[';
                pos += s.arrayHeader ? 2 : 1;
                if (!readKey(line, pos, s.path)) return false;
                pos = skipSpace(line, pos);
                const QString close = s.arrayHeader ? QStringLiteral("]]") : QStringLiteral("]");
                if (line.mid(pos, close.size()) != close) return false;
                pos = skipSpace(line, pos + int(close.size()));
                if (pos < line.size() && line[pos] != '#') return false;
                s.last = i++;
                out.push_back(s);
                continue;
            }
            if (!readKey(line, pos, s.path)) return false;
            pos = skipSpace(line, pos);
            if (pos >= line.size() || line[pos] != '=') return false;
            int lineIndex = i;
            if (!skipValue(lineIndex, pos + 1)) return false;
            s.last = lineIndex;
            i = lineIndex + 1;
            out.push_back(s);
        }
        return true;
    }

private:
    static int skipSpace(const QString& line, int pos) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
        return pos;
    }

    static bool isBare(QChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

    // A dotted key: bare, "basic" or 'literal' parts.
    static bool readKey(const QString& line, int& pos, QStringList& path) {
        for (;;) {
            pos = skipSpace(line, pos);
            if (pos >= line.size()) return false;
            QString part;
            if (line[pos] == '"') {
                ++pos;
                while (pos < line.size() && line[pos] != '"') {
                    if (line[pos] == '\\') {
                        if (++pos >= line.size()) return false;
                        const QChar e = line[pos];
                        if (e == 'u' || e == 'U') {
                            const int digits = e == 'u' ? 4 : 8;
                            bool ok = false;
                            const uint code = line.mid(pos + 1, digits).toUInt(&ok, 16);
                            if (!ok) return false;
                            part += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                            pos += digits;
                        } else {
                            static const QString from = QStringLiteral("btnfr\"\\");
                            static const QString to = QStringLiteral("\b\t\n\f\r\"\\");
                            const int k = int(from.indexOf(e));
                            if (k < 0) return false;
                            part += to[k];
                        }
                        ++pos;
                    } else {
                        part += line[pos++];
                    }
                }
                if (pos >= line.size()) return false;
                ++pos;
            } else if (line[pos] == '\'') {
                const int end = int(line.indexOf('\'', pos + 1));
                if (end < 0) return false;
                part = line.mid(pos + 1, end - pos - 1);
                pos = end + 1;
            } else {
                const int start = pos;
                while (pos < line.size() && isBare(line[pos])) ++pos;
                if (pos == start) return false;
                part = line.mid(start, pos - start);
            }
            path << part;
            pos = skipSpace(line, pos);
            if (pos < line.size() && line[pos] == '.') {
                ++pos;
                continue;
            }
            return true;
        }
    }

    // Moves past one value, which may continue over several lines (arrays,
    // inline tables, multi-line strings). `lineIndex` ends on its last line.
    bool skipValue(int& lineIndex, int pos) {
        enum class In { value, multiBasic, multiLiteral } in = In::value;
        int depth = 0;
        bool sawValue = false;
        for (;;) {
            const QString& line = m_lines[lineIndex];
            while (pos < line.size()) {
                const QChar c = line[pos];
                if (in == In::multiBasic || in == In::multiLiteral) {
                    const QChar quote = in == In::multiBasic ? QChar('"') : QChar('\'');
                    if (in == In::multiBasic && c == '\\') {
                        pos += 2;
                        continue;
                    }
                    if (c == quote && line.mid(pos, 3) == QString(3, quote)) {
                        pos += 3;
                        // Up to two more quotes belong to the string.
                        for (int extra = 0; extra < 2 && pos < line.size() && line[pos] == quote; ++extra) ++pos;
                        in = In::value;
                        continue;
                    }
                    ++pos;
                    continue;
                }
                if (c == '#') break; // a comment runs to the end of the line
                if (c == '"' || c == '\'') {
                    sawValue = true;
                    if (line.mid(pos, 3) == QString(3, c)) {
                        in = c == '"' ? In::multiBasic : In::multiLiteral;
                        pos += 3;
                        continue;
                    }
                    ++pos;
                    while (pos < line.size() && line[pos] != c) {
                        if (c == '"' && line[pos] == '\\') ++pos;
                        ++pos;
                    }
                    if (pos >= line.size()) return false; // an unterminated string
                    ++pos;
                    continue;
                }
                if (c == '[' || c == '{') ++depth;
                else if (c == ']' || c == '}') {
                    if (--depth < 0) return false;
                } else if (c != ' ' && c != '\t' && c != '\r') {
                    sawValue = true;
                }
                if (c == '[' || c == '{') sawValue = true;
                ++pos;
            }
            if (in == In::value && depth == 0) return sawValue;
            if (++lineIndex >= m_lines.size()) return false; // ends inside a value
            pos = 0;
        }
    }

    const QStringList& m_lines;
};

bool startsWith(const QStringList& path, const QStringList& prefix) {
    return path.size() >= prefix.size() && path.mid(0, prefix.size()) == prefix;
}

// The text as a real TOML parser reads it; none when it isn't TOML.
std::optional<toml::table> parsedToml(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    try {
        return toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

// Every setting but our server, written out so two documents compare (NaN included).
std::string everythingButOurs(toml::table document) {
    if (toml::table* servers = document["mcp_servers"].as_table()) {
        servers->erase("vantrel");
        if (servers->empty()) document.erase("mcp_servers");
    }
    std::ostringstream out;
    out << document;
    return out.str();
}

bool holdsOurServer(const toml::table& document, const QString& command) {
    const toml::table* ours = document.at_path("mcp_servers.vantrel").as_table();
    if (!ours || ours->size() != 2) return false;
    const std::optional<std::string_view> written = ours->at_path("command").value<std::string_view>();
    const toml::array* args = ours->at_path("args").as_array();
    const QByteArray expected = command.toUtf8();
    return written && *written == std::string_view(expected.constData(), size_t(expected.size())) && args &&
           args->size() == 1 && args->at(0).value<std::string_view>() == std::string_view("mcp");
}

} // namespace

std::optional<QString> codexConfig(const QString& text, const QString& command) {
    // The line reader below only finds statements; whether the text is TOML
    // at all is the parser's word, before and after the edit.
    const std::optional<toml::table> before = parsedToml(text);
    if (!before) return std::nullopt;
    QStringList lines = text.split('\n');
    std::vector<TomlStatements::Statement> statements;
    if (!TomlStatements(lines).read(statements)) return std::nullopt;

    const QStringList servers{QStringLiteral("mcp_servers")};
    const QStringList ours{QStringLiteral("mcp_servers"), QStringLiteral("vantrel")};
    std::vector<bool> drop(size_t(lines.size()), false);
    QStringList table;
    bool inOurTable = false;
    for (const auto& s : statements) {
        bool remove = false;
        if (s.header) {
            // [[mcp_servers]] or a value assigned to mcp_servers leaves no room for our table.
            if (s.arrayHeader && (s.path == servers || s.path == ours)) return std::nullopt;
            table = s.path;
            inOurTable = startsWith(s.path, ours);
            remove = inOurTable;
        } else if (inOurTable) {
            remove = true; // everything up to the next table belongs to ours
        } else if (!s.path.isEmpty()) {
            const QStringList full = table + s.path;
            if (full == servers) return std::nullopt;
            remove = startsWith(full, ours);
        }
        if (remove)
            for (int i = s.first; i <= s.last; ++i) drop[size_t(i)] = true;
    }
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i)
        if (!drop[size_t(i)]) kept << lines[i];
    while (!kept.isEmpty() && kept.last().isEmpty()) kept.removeLast();

    // A basic string holds no raw control characters: a line break in the
    // path would otherwise end the value and start statements of its own.
    QString escaped;
    for (const QChar c : command) {
        if (c == u'\\' || c == u'"') {
            escaped += u'\\';
            escaped += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            escaped += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            escaped += c;
        }
    }
    const QStringList block{QStringLiteral("[mcp_servers.vantrel]"), QStringLiteral("command = \"") + escaped + '"',
                            QStringLiteral("args = [\"mcp\"]")};
    if (!kept.isEmpty()) kept << QString();
    kept << block;
    const QString result = kept.join('\n') + '\n';
    // The edit must parse, hold our server as written, and change nothing else.
    const std::optional<toml::table> after = parsedToml(result);
    if (!after || !holdsOurServer(*after, command) || everythingButOurs(*before) != everythingButOurs(*after))
        return std::nullopt;
    return result;
}

} // namespace vantrel::MCPInstaller
