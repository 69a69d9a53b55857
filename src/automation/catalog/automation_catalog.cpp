#include "automation/catalog/automation_catalog.h"

#include "model/directory/tool_directory.h"
#include "automation/catalog/builtin_reads.h"
#include "automation/consent/agent_access_store.h"
#include "automation/links/link_text.h"
#include "automation/links/url_command_handler.h"
#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "kit/base/text_folding.h"
#include "platform/windows/window_server.h"

namespace vantrel {

using json::Json;

namespace {

const char* kRead = "read";
const char* kAction = "action";
const char* kDestructive = "destructive";

QString openLinkTitle() {
    QString title = QStringLiteral("Run a vantrel:// link: vantrel://<tool>/open, /on or /off for any tool (");
    if (!isUnreleased(ToolID::capture)) title += QStringLiteral("capture, ");
    title += QStringLiteral("clipboard, awake, audio\u2026), and each tool's own links");
    return title;
}

bool isClipboardCommand(const QString& id) {
    return id.startsWith(QLatin1String("clip.")) || id.startsWith(QLatin1String("snippet."));
}

Json failure(const QString& error) { return Json{{"ok", false}, {"error", error}}; }
Json success(Json result) { return Json{{"ok", true}, {"result", std::move(result)}}; }

} // namespace

// ---- entries ----

QString AutomationCatalog::rawValue(Kind kind) {
    switch (kind) {
    case Kind::read: return QString::fromLatin1(kRead);
    case Kind::action: return QString::fromLatin1(kAction);
    case Kind::destructive: return QString::fromLatin1(kDestructive);
    }
    return {};
}

std::optional<AutomationCatalog::Kind> AutomationCatalog::kindFromRawValue(const QString& text) {
    if (text == QLatin1String(kRead)) return Kind::read;
    if (text == QLatin1String(kAction)) return Kind::action;
    if (text == QLatin1String(kDestructive)) return Kind::destructive;
    return std::nullopt;
}

const std::vector<AutomationCatalog::Typed>& AutomationCatalog::entries() {
    static const std::vector<Typed> list = {
        {QStringLiteral("status"), QStringLiteral("Every tool: on or off, what it's doing, and anything that needs the user"),
         Kind::read, {}},
        {QStringLiteral("ai_usage"),
         QStringLiteral("AI agents' limits and reset times, and Claude Code's tokens and estimated cost"), Kind::read,
         {{QStringLiteral("days"), QStringLiteral("7, 30 or 90 (default 7)")}}},
        {QStringLiteral("ai_sessions"), QStringLiteral("AI coding sessions running now, and which ones need the user"),
         Kind::read, {}},
        {QStringLiteral("audio"), QStringLiteral("The sound output and microphone in use, and the others connected"),
         Kind::read, {}},
        {QStringLiteral("cleanup_basket"), QStringLiteral("What's in Disk Cleanup's basket, waiting to be moved to the Trash"),
         Kind::read, {}},
        {QStringLiteral("open_link"), openLinkTitle(), Kind::action,
         {{QStringLiteral("url"), QStringLiteral("the vantrel:// link")}}},
        {QStringLiteral("move_basket_to_trash"),
         QStringLiteral("Move everything in Disk Cleanup's basket to the Trash (it can be put back from History)"),
         Kind::destructive, {}},
        {QStringLiteral("quit_app"), QStringLiteral("Quit an app the normal way (it can ask to save first); never forced"),
         Kind::destructive, {{QStringLiteral("app"), QStringLiteral("the app's name or bundle ID")}}},
    };
    return list;
}

AutomationCatalog::AutomationCatalog(MainLoop& loop, AgentAccessStore& access, URLCommandHandler& links)
    : m_loop(loop), m_access(access), m_links(links) {}

AutomationCatalog::~AutomationCatalog() { *m_alive = false; }

void AutomationCatalog::setDirectory(ToolDirectory* directory) { m_directory = directory; }
ToolDirectory* AutomationCatalog::directory() const { return m_directory.data(); }

AutomationServer::Handler AutomationCatalog::serverHandler() {
    std::weak_ptr<bool> alive = m_alive;
    return AutomationRequests::makeHandler(m_loop, [this, alive]() -> AutomationOperations* {
        if (alive.expired() || !m_directory) return nullptr;
        return this;
    });
}

bool AutomationCatalog::isAvailable(const Typed& entry) const {
    const QString& id = entry.id;
    if (id == QLatin1String("ai_usage")) return m_sources.aiUsage.isSet();
    if (id == QLatin1String("ai_sessions")) return m_sources.aiSessions.isSet();
    if (id == QLatin1String("audio")) return m_sources.audio.isSet();
    if (id == QLatin1String("cleanup_basket") || id == QLatin1String("move_basket_to_trash"))
        return m_sources.basket.isSet();
    if (id == QLatin1String("quit_app")) return m_sources.workspace.isSet();
    return true;
}

const AutomationCatalog::Typed* AutomationCatalog::builtIn(const QString& id) const {
    for (const auto& entry : entries())
        if (entry.id == id) return isAvailable(entry) ? &entry : nullptr;
    return nullptr;
}

QString AutomationCatalog::argumentsText(const Json& arguments) {
    try {
        // nlohmann objects keep their keys sorted.
        return QString::fromStdString(arguments.dump(-1, ' ', false, Json::error_handler_t::strict));
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

QString AutomationCatalog::refusalText(const QString& switchTitle) {
    return QStringLiteral("The user hasn't allowed this. They can turn on \u201C") + switchTitle +
           QStringLiteral("\u201D in Vantrel \u203A AI Agents & Automation.");
}

bool AutomationCatalog::containsFolded(const QString& text, const QString& query) {
    return foldForSearch(text).contains(foldForSearch(query));
}

// ---- operations ----

void AutomationCatalog::statusReport(Json& result) {
    result = m_directory ? BuiltinReads::statusReport(*m_directory) : Json{{"tools", Json::array()}};
}

void AutomationCatalog::catalog(const QString& query, Json& result) {
    const AgentAccessSettings& access = m_access.settings();
    Json actions = Json::array();
    if (m_sources.commands.commands) {
        for (const auto& command : m_sources.commands.commands()) {
            if (!access.sharesClipboard && isClipboardCommand(command.id)) continue;
            if (!query.isEmpty()) {
                QStringList words = command.keywords;
                words << command.subtitle.value_or(QString());
                if (!m_sources.commands.matchScore ||
                    !m_sources.commands.matchScore(command.title, words, query))
                    continue;
            }
            Json item = {{"id", command.id}, {"title", command.title}, {"kind", kAction}};
            if (command.subtitle) item["about"] = *command.subtitle;
            actions.push_back(std::move(item));
        }
    }
    Json tools = Json::array();
    for (const auto& entry : entries()) {
        if (!isAvailable(entry)) continue;
        if (!query.isEmpty() && !containsFolded(entry.id, query) && !containsFolded(entry.title, query)) continue;
        Json item = {{"id", entry.id}, {"title", entry.title}, {"kind", rawValue(entry.kind)}};
        if (!entry.arguments.empty()) {
            Json arguments = Json::object();
            for (const auto& [name, hint] : entry.arguments) arguments[name.toStdString()] = hint;
            item["arguments"] = std::move(arguments);
        }
        tools.push_back(std::move(item));
    }
    result = Json{{"actions", std::move(actions)},
                  {"tools", std::move(tools)},
                  {"allowed",
                   {{"read", true},
                    {"action", access.allowsActions},
                    {"destructive", access.allowsDestructive},
                    {"clipboard", access.sharesClipboard}}}};
}

Json AutomationCatalog::read(const QString& id, const Json& arguments) const {
    const Typed* entry = builtIn(id);
    if (!entry || entry->kind != Kind::read) return Json::object();
    if (id == QLatin1String("status"))
        return m_directory ? BuiltinReads::statusReport(*m_directory) : Json{{"tools", Json::array()}};
    if (id == QLatin1String("ai_usage")) return BuiltinReads::aiUsage(m_sources.aiUsage, arguments, m_loop.clock().now());
    if (id == QLatin1String("ai_sessions")) return BuiltinReads::aiSessions(m_sources.aiSessions);
    if (id == QLatin1String("audio")) return BuiltinReads::audio(m_sources.audio);
    if (id == QLatin1String("cleanup_basket")) return BuiltinReads::cleanupBasket(m_sources.basket);
    return Json::object();
}

void AutomationCatalog::logAction(const QString& client, const QString& action, bool allowed) const {
    if (m_sources.battery.logAgentAction)
        m_sources.battery.logAgentAction(AgentAction{m_loop.clock().now(), client, action, allowed});
}

void AutomationCatalog::run(const AutomationRunRequest& request, const Json& arguments, Done done) {
    const Typed* entry = builtIn(request.action);
    std::optional<AutomationCommand> command;
    if (!entry && m_sources.commands.commands) {
        for (auto& candidate : m_sources.commands.commands()) {
            if (candidate.id == request.action) {
                command = std::move(candidate);
                break;
            }
        }
    }
    if (!entry && !command) {
        return done(failure(QStringLiteral("No action \u201C") + request.action +
                            QStringLiteral("\u201D. Ask for the catalog to see what's there.")));
    }
    const AgentAccessSettings access = m_access.settings();
    if (command && isClipboardCommand(command->id) && !access.sharesClipboard) {
        logAction(request.client, command->id, false);
        return done(failure(refusalText(AgentAccessSettings::sharesClipboardTitle())));
    }
    if (entry && entry->kind == Kind::read) return done(success(read(entry->id, arguments)));
    if (entry && entry->kind == Kind::destructive) return runDestructive(request, arguments, *entry, std::move(done));

    // An action or a command. The administrator policy comes with the
    // helper's status: read it first when the helper is there but unread.
    const BatterySource& battery = m_sources.battery;
    if (battery.hasHelperStatus && battery.helperInstalled && battery.refreshHelperStatus && !battery.hasHelperStatus() &&
        battery.helperInstalled()) {
        std::weak_ptr<bool> alive = m_alive;
        battery.refreshHelperStatus([this, alive, request, arguments, entry, command, done]() mutable {
            if (alive.expired()) return done(failure(AutomationRequests::stillStartingText()));
            runAction(request, arguments, entry, std::move(command), std::move(done));
        });
        return;
    }
    runAction(request, arguments, entry, std::move(command), std::move(done));
}

void AutomationCatalog::runAction(const AutomationRunRequest& request, const Json& arguments, const Typed* entry,
                                  std::optional<AutomationCommand> command, Done done) {
    const ChargeOrigin origin = request.viaMCP ? ChargeOrigin::mcp : ChargeOrigin::cli;
    std::optional<QString> url;
    if (auto it = arguments.find("url"); it != arguments.end() && it->is_string()) url = it->get<QString>();

    // Battery links are governed by Battery Care's own permission, not the actions switch.
    if (entry && entry->id == QLatin1String("open_link") && url && m_sources.battery.isSet()) {
        const auto link = LinkText::parse(*url);
        if (link && link->host == QLatin1String("battery") && batteryAgentAction(*url)) {
            ChargeOriginScope scope(m_links.chargeOrigin(), origin);
            return done(openLink(url, request.client, origin));
        }
    }
    const AgentAccessSettings access = m_access.settings();
    if (!access.allowsActions) {
        logAction(request.client, request.action, false);
        return done(failure(refusalText(AgentAccessSettings::allowsActionsTitle())));
    }
    if (entry) {
        ChargeOriginScope scope(m_links.chargeOrigin(), origin);
        return done(openLink(url, request.client, origin));
    }

    if (command->id.startsWith(QLatin1String("battery."))) {
        const ChargeAction needed =
            command->id == QLatin1String("battery.topUp") ? ChargeAction::topUp : ChargeAction::chargeSettings;
        const bool allowed = m_sources.battery.policyAllows && m_sources.battery.policyAllows(origin, needed);
        if (!allowed) {
            logAction(request.client, command->title, false);
            return done(failure(needed == ChargeAction::topUp
                                    ? QStringLiteral("An administrator hasn't allowed this. They can allow it in Vantrel "
                                                     "\u203A Battery Care \u203A Settings \u203A Unattended Changes.")
                                    : QStringLiteral("That can only be done in Vantrel itself.")));
        }
    }
    logAction(request.client, command->title, true);
    if (command->notchPanel && m_sources.openNotchPanel) {
        m_sources.openNotchPanel(*command->notchPanel);
    } else if (command->run) {
        ChargeOriginScope scope(m_links.chargeOrigin(), origin);
        command->run();
    }
    done(success(Json{{"done", command->title}}));
}

} // namespace vantrel
