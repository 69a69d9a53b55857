#include "automation/links/url_command_handler.h"

#include "model/directory/tool_directory.h"
#include "automation/links/link_confirmation.h"
#include "automation/links/link_text.h"
#include "kit/base/main_loop.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"

namespace vantrel {

namespace ToolLinks {

const std::map<QString, ToolID>& hostTable() {
    static const std::map<QString, ToolID> table = {
        {QStringLiteral("diskcleanup"), ToolID::diskCleanup},
        {QStringLiteral("converter"), ToolID::fileConverter},
        {QStringLiteral("shelf"), ToolID::fileShelf},
        {QStringLiteral("capture"), ToolID::capture},
        {QStringLiteral("text"), ToolID::textFromScreen},
        {QStringLiteral("colour"), ToolID::colorPicker},
        {QStringLiteral("color"), ToolID::colorPicker},
        {QStringLiteral("ruler"), ToolID::screenRuler},
        {QStringLiteral("notch"), ToolID::notchHub},
        {QStringLiteral("dock"), ToolID::widgetDock},
        {QStringLiteral("menubar"), ToolID::menuBarOrganizer},
        {QStringLiteral("stats"), ToolID::menuBarStats},
        {QStringLiteral("calendar"), ToolID::menuBarCalendar},
        {QStringLiteral("windowmanager"), ToolID::windowManager},
        {QStringLiteral("snapping"), ToolID::windowSnapping},
        {QStringLiteral("windows"), ToolID::scrollingWindows},
        {QStringLiteral("switcher"), ToolID::windowSwitcher},
        {QStringLiteral("autoquit"), ToolID::autoQuit},
        {QStringLiteral("commandbar"), ToolID::commandBar},
        {QStringLiteral("clipboard"), ToolID::clipboardHistory},
        {QStringLiteral("snippets"), ToolID::textSnippets},
        {QStringLiteral("apps"), ToolID::appHotkeys},
        {QStringLiteral("cheatsheet"), ToolID::shortcutCheatSheet},
        {QStringLiteral("sounds"), ToolID::keyboardSounds},
        {QStringLiteral("clean"), ToolID::keyboardCleanMode},
        {QStringLiteral("mouseandcursor"), ToolID::mouseAndCursor},
        {QStringLiteral("mouse"), ToolID::mouseFixes},
        {QStringLiteral("middleclick"), ToolID::middleClick},
        {QStringLiteral("gestures"), ToolID::gestures},
        {QStringLiteral("spotlight"), ToolID::cursorSpotlight},
        {QStringLiteral("hyperkey"), ToolID::hyperKey},
        {QStringLiteral("displays"), ToolID::displayControl},
        {QStringLiteral("audio"), ToolID::audioSwitcher},
        {QStringLiteral("shield"), ToolID::screenShareShield},
        {QStringLiteral("awake"), ToolID::keepAwake},
        {QStringLiteral("battery"), ToolID::batteryCare},
    };
    return table;
}

std::optional<ToolID> toolForHost(const QString& host) {
    const QString lower = host.toLower();
    if (auto it = hostTable().find(lower); it != hostTable().end()) return it->second;
    for (ToolID tool : allTools())
        if (rawValue(tool).toLower() == lower) return tool;
    return std::nullopt;
}

} // namespace ToolLinks

namespace {

// Hosts whose links, coming from outside the app, post something in the
// user's name: asked first like switching a tool on.
struct HostQuestion {
    const char* title;
    const char* phrase;
};
const std::map<QString, HostQuestion>& askingHosts() {
    static const std::map<QString, HostQuestion> hosts = {
        {QStringLiteral("notify"), {"Allow a link to show a notification?", "show a notification"}},
        // Links from outside change what every app sounds like: asked, as switching a tool on is.
        {QStringLiteral("audio"), {"Allow a link to change app sound?", "change app sound"}},
    };
    return hosts;
}

} // namespace

URLCommandHandler::URLCommandHandler(MainLoop& loop, LinkConfirmation& confirmation, Run run)
    : m_loop(loop), m_confirmation(confirmation), m_run(std::move(run)) {}

URLCommandHandler::~URLCommandHandler() { *m_alive = false; }

void URLCommandHandler::setDirectory(ToolDirectory* directory) { m_directory = directory; }

void URLCommandHandler::setHostHandler(const QString& host, HostHandler handler) {
    m_hostHandlers[host] = std::move(handler);
}

void URLCommandHandler::removeHostHandler(const QString& host) { m_hostHandlers.erase(host); }

void URLCommandHandler::log(const QString& line) const {
    if (m_log) m_log(line);
}

bool URLCommandHandler::isOffered(ToolID tool) const {
    if (isUnreleased(tool) || !m_directory) return false;
    const auto partsOf = parts(tool);
    if (partsOf.empty()) return m_directory->isRegistered(tool);
    for (ToolID part : partsOf)
        if (m_directory->isRegistered(part)) return true;
    return false;
}

std::set<QString> URLCommandHandler::toolLinkNames() const {
    std::set<QString> names;
    for (const auto& [host, tool] : ToolLinks::hostTable())
        if (isOffered(tool)) names.insert(host);
    return names;
}

void URLCommandHandler::handle(const QString& text) {
    const auto link = LinkText::parse(text);
    if (!link) return;
    ChargeOriginScope scope(m_origin, ChargeOrigin::link);
    if (handleToolLink(*link, false)) return;
    if (handleHostLink(*link, false)) return;
    if (!runWindowCommand(text)) log(QStringLiteral("Unknown link: ") + text);
}

void URLCommandHandler::switchTool(ToolID tool, bool on) {
    if (!m_directory) return;
    ChargeOriginScope scope(m_origin, ChargeOrigin::link);
    m_directory->setOn(on, tool);
}

bool URLCommandHandler::handleToolLink(const LinkText& link, bool confirmed) {
    if (link.host.isEmpty() || !m_directory) return false;
    const auto tool = ToolLinks::toolForHost(link.host);
    // Held-back tools and tools whose store does not exist take no links.
    if (!tool || !isOffered(*tool)) return false;

    const QString command = link.command();
    if (command == QLatin1String("open")) {
        m_directory->open(SidebarItem::tool(*tool));
        return true;
    }
    if (command != QLatin1String("on") && command != QLatin1String("off")) return false;
    const auto current = m_directory->isOn(*tool);
    if (!current) return false;

    const bool on = command == QLatin1String("on");
    // Switching off and repeating the present state change nothing worth asking about.
    if (confirmed || !on || *current) {
        switchTool(*tool, on);
        return true;
    }

    QString title;
    QString phrase;
    const bool lidClosed = m_lidClosed && m_lidClosed();
    if (*tool == ToolID::keepAwake && lidClosed && m_directory->hasBattery()) {
        title = QStringLiteral("Allow a link to keep your Mac awake?");
        phrase = QStringLiteral("turn on Keep Awake (your Mac still sleeps when the lid closes)");
    } else {
        title = QStringLiteral("Allow a link to turn on %1?").arg(info(*tool).name);
        phrase = QStringLiteral("turn on %1").arg(info(*tool).name);
    }
    std::weak_ptr<bool> alive = m_alive;
    const ToolID target = *tool;
    m_confirmation.ask(title, phrase, [this, alive, target](bool allowed) {
        if (allowed && !alive.expired()) switchTool(target, true);
    });
    // Taken at once, whatever the user answers and even when nothing could be asked.
    return true;
}

bool URLCommandHandler::handleHostLink(const LinkText& link, bool confirmed) {
    auto it = m_hostHandlers.find(link.host);
    if (it == m_hostHandlers.end() || !it->second) return false;
    auto question = askingHosts().find(link.host);
    if (confirmed || question == askingHosts().end()) {
        auto handler = it->second;
        handler(link.text);
        return true;
    }
    std::weak_ptr<bool> alive = m_alive;
    const QString host = link.host;
    const QString text = link.text;
    m_confirmation.ask(QString::fromUtf8(question->second.title), QString::fromUtf8(question->second.phrase),
                       [this, alive, host, text](bool allowed) {
                           if (!allowed || alive.expired()) return;
                           auto current = m_hostHandlers.find(host);
                           if (current == m_hostHandlers.end() || !current->second) return;
                           ChargeOriginScope scope(m_origin, ChargeOrigin::link);
                           auto handler = current->second;
                           handler(text);
                       });
    return true;
}

bool URLCommandHandler::runWindowCommand(const QString& link) {
    const auto command = URLCommand::parse(link);
    if (!command || !m_run) return false;
    auto run = m_run;
    run(*command);
    return true;
}

void URLCommandHandler::listenOn(PresenceServer& server) {
    std::weak_ptr<bool> alive = m_alive;
    MainLoop& loop = m_loop;
    server.setHandler(QStringLiteral("open-url"), [this, alive, &loop](const QString& link) {
        if (alive.expired()) return QStringLiteral("error not ready");
        if (!LinkText::parse(link)) return QStringLiteral("error not a link");
        loop.post([this, alive, link] {
            if (!alive.expired()) handle(link);
        });
        return QStringLiteral("ok");
    });
}

std::optional<QString> linkArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1String("vantrel:"), Qt::CaseInsensitive)) return arguments[i];
    return std::nullopt;
}

LinkForwarding forwardLinkToRunningCopy(const RunningApplications& running, const QString& bundleIdentifier,
                                      const QString& link) {
    const std::vector<RunningCopy> copies = running.others(bundleIdentifier);
    if (copies.empty()) return {};
    const QString request = QStringLiteral("open-url ") + link;
    // The presence socket speaks one line; a link with a line break is none of ours.
    if (link.contains(u'\n') || link.contains(u'\r'))
        return {LinkForwarding::Kind::refused, QStringLiteral("the link has a line break")};
    if (request.toUtf8().size() > PresenceServer::kMaxLineLength)
        return {LinkForwarding::Kind::refused, QStringLiteral("the link is too long")};
    QString reason = QStringLiteral("the running copy didn't answer");
    for (const RunningCopy& copy : copies) {
        const auto reply = running.request(copy, request, 2.0);
        if (!reply) continue;
        if (*reply == QLatin1String("ok")) return {LinkForwarding::Kind::delivered, {}};
        // Replies are short words of ours; anything else is shown cut short.
        const QString said = reply->startsWith(QLatin1String("error ")) ? reply->mid(6) : *reply;
        reason = QStringLiteral("the running copy refused it (%1)").arg(said.left(80));
    }
    return {LinkForwarding::Kind::refused, reason};
}

} // namespace vantrel
