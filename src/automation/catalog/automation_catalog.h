#pragma once

#include "automation/catalog/automation_sources.h"
#include "automation/server/automation_requests.h"
#include "automation/server/automation_server.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vantrel {

class AgentAccessStore;
class MainLoop;
class ToolDirectory;
class URLCommandHandler;
struct RunningApplication;

// Everything scripts and AI agents may ask the app for: the built-in reads,
// the link action and the destructive actions, then the command catalogue's
// commands. Answers the automation requests' three operations and decides,
// from the user's consent switches, what runs. Main thread only.
class AutomationCatalog final : public AutomationOperations {
public:
    enum class Kind : std::uint8_t { read, action, destructive };
    static QString rawValue(Kind kind);
    // Exactly "read", "action" or "destructive".
    static std::optional<Kind> kindFromRawValue(const QString& text);

    // One built-in entry.
    struct Typed {
        QString id;
        QString title;
        Kind kind = Kind::read;
        std::vector<std::pair<QString, QString>> arguments; // name -> hint for the agent
    };
    // The eight built-in entries, in listing order; built once.
    static const std::vector<Typed>& entries();

    AutomationCatalog(MainLoop& loop, AgentAccessStore& access, URLCommandHandler& links);
    ~AutomationCatalog() override;
    AutomationCatalog(const AutomationCatalog&) = delete;
    AutomationCatalog& operator=(const AutomationCatalog&) = delete;

    // Held weakly; requests are answered "still starting" until it is set.
    void setDirectory(ToolDirectory* directory);
    ToolDirectory* directory() const;
    // The tool stores fill their parts as they are created.
    AutomationSources& sources() { return m_sources; }

    // The automation server's request handler: hops to the main loop and
    // answers there.
    AutomationServer::Handler serverHandler();

    // AutomationOperations
    void statusReport(nlohmann::json& result) override;
    void catalog(const QString& query, nlohmann::json& result) override;
    void run(const AutomationRunRequest& request, const nlohmann::json& arguments, Done done) override;

    // A built-in entry whose tool is there (its store exists).
    bool isAvailable(const Typed& entry) const;
    const Typed* builtIn(const QString& id) const;

    // The value of a read entry; {} for an id that is no read.
    nlohmann::json read(const QString& id, const nlohmann::json& arguments) const;

    // The link action: the whole reply object.
    nlohmann::json openLink(const std::optional<QString>& url, const QString& client, ChargeOrigin origin);
    // Hosts the link action accepts, rebuilt for each request.
    std::set<QString> knownLinkHosts() const;

    // Destructive actions. The preview is none when there is nothing to act on.
    std::optional<QString> preview(const QString& id, const nlohmann::json& arguments) const;
    static QString emptyActionText(const QString& id);
    std::optional<RunningApplication> runningApp(const std::optional<QString>& name) const;

    // The arguments as compact JSON with sorted keys; empty when they cannot be written.
    static QString argumentsText(const nlohmann::json& arguments);
    static QString refusalText(const QString& switchTitle);
    // Locale-aware, case- and diacritic-insensitive "contains".
    static bool containsFolded(const QString& text, const QString& query);
    // The Battery Care agent action a link names ("top_up" …), or none.
    static std::optional<QString> batteryAgentAction(const QString& link);

private:
    struct Target; // what a confirmed destructive action acts on
    void runAction(const AutomationRunRequest& request, const nlohmann::json& arguments, const Typed* entry,
                   std::optional<AutomationCommand> command, Done done);
    void runDestructive(const AutomationRunRequest& request, const nlohmann::json& arguments, const Typed& entry,
                        Done done);
    // What the preview showed, bound into the confirm token with the arguments.
    std::optional<Target> target(const QString& id, const nlohmann::json& arguments) const;
    void perform(const Target& target, Done done);
    void logAction(const QString& client, const QString& action, bool allowed) const;

    MainLoop& m_loop;
    AgentAccessStore& m_access;
    URLCommandHandler& m_links;
    QPointer<ToolDirectory> m_directory;
    AutomationSources m_sources;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
