#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

// Registers `vantrel mcp` with Claude Code, Codex and Cursor: through the
// agent's own program where there is one, else by editing its configuration
// file in place, keeping everything else and a backup of the previous version.
namespace MCPInstaller {

enum class Client { claude, codex, cursor };
const std::vector<Client>& allClients();
QString rawValue(Client client);
QString displayName(Client client);
std::optional<Client> clientNamed(const QString& rawValue);

struct Outcome {
    bool ok = false;
    QString message;
    bool operator==(const Outcome&) const = default;
};

// Where and how the installer works; tests give fixture folders and programs.
struct Environment {
    QString home;
    QString executablePath;         // this executable, links resolved
    std::optional<QString> codexHome; // CODEX_HOME when set
    QString systemLink = QStringLiteral("/usr/local/bin/vantrel");
    std::function<std::optional<QString>(const QString& name)> findProgram;
    std::function<int(const QString& path, const QStringList& arguments)> runProgram;
};

// The user's home, this executable, CODEX_HOME, and real programs.
Environment standardEnvironment();

Outcome install(Client client, const Environment& environment);
// `vantrel mcp install …`: prints one line per client and the closing hint.
int runInstallCommand(const QStringList& arguments, const Environment& environment,
                      const std::function<void(const QByteArray&)>& out, const std::function<void(const QByteArray&)>& err);

QString commandPath(const Environment& environment);
QString executablePath();
std::optional<QString> findProgram(const QString& name, const QString& home);
int runProgram(const QString& path, const QStringList& arguments);

QString backupPath(const QString& file);
// Replaces the backup with a copy of the file; false when the copy failed.
bool backUp(const QString& file);
Outcome mergeJSON(const QString& file, const QString& key, const nlohmann::json& entry);
Outcome installCodex(const QString& file, const QString& commandPath);
// The new config.toml text: every earlier definition of the vantrel server
// removed, the new table appended. None when the text isn't TOML this can
// edit safely.
std::optional<QString> codexConfig(const QString& text, const QString& commandPath);

} // namespace MCPInstaller
} // namespace vantrel
