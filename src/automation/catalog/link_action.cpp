// The "open_link" action: whatever a vantrel:// link can do, an agent can
// ask for, checked first and logged in Battery Care's agent log.

#include "automation/catalog/automation_catalog.h"

#include "model/directory/tool_directory.h"
#include "automation/links/link_text.h"
#include "automation/links/url_command_handler.h"
#include "kit/base/json.h"

#include <QStringList>

namespace vantrel {

using json::Json;

std::optional<QString> AutomationCatalog::batteryAgentAction(const QString& text) {
    const auto link = LinkText::parse(text);
    if (!link) return std::nullopt;
    const QString first = link->command();
    if (first == QLatin1String("topup")) return QStringLiteral("top_up");
    if (first == QLatin1String("limit")) return QStringLiteral("set_charge_limit");
    if (first == QLatin1String("discharge")) return QStringLiteral("discharge");
    if (first == QLatin1String("calibrate")) return QStringLiteral("calibrate");
    if (first == QLatin1String("keepawake")) return QStringLiteral("keep_awake");
    return std::nullopt;
}

std::set<QString> AutomationCatalog::knownLinkHosts() const {
    std::set<QString> hosts = m_links.toolLinkNames();
    for (const auto& [host, handler] : m_links.hostHandlers())
        if (handler) hosts.insert(host);
    hosts.insert(QStringLiteral("notify"));
    return hosts;
}

Json AutomationCatalog::openLink(const std::optional<QString>& url, const QString& client, ChargeOrigin origin) {
    const std::set<QString> hosts = knownLinkHosts();
    const auto link = url ? LinkText::parse(*url) : std::nullopt;
    if (!link || link->scheme != QLatin1String("vantrel") || link->host.isEmpty() || !hosts.count(link->host)) {
        QStringList names(hosts.begin(), hosts.end()); // std::set keeps them sorted by plain comparison
        return Json{{"ok", false},
                    {"error", QString(QStringLiteral("Give a vantrel:// link for one of: ") +
                                              names.join(QStringLiteral(", ")) + QStringLiteral("."))}};
    }

    if (link->host == QLatin1String("battery")) {
        if (const auto action = batteryAgentAction(*url)) {
            const BatterySource& battery = m_sources.battery;
            if (battery.allowsAgentAction && battery.runLink && battery.allowsAgentAction(*action, origin)) {
                // The request gate logs what it does: once, under the sender's label.
                battery.runLink(*url, origin);
                return Json{{"ok", true},
                            {"result",
                             {{"asked", *url},
                              {"note", "Battery Care's charging helper does this now; the Battery Care page shows the result."}}}};
            }
            logAction(client, *url, false);
            return Json{{"ok", false},
                        {"error", chargeAction(*action).has_value()
                                      ? QStringLiteral("An administrator hasn't allowed this. They can allow it in "
                                                       "Vantrel \u203A Battery Care \u203A Settings \u203A Unattended Changes.")
                                      : QStringLiteral("The user hasn't allowed this. They can turn it on in Vantrel "
                                                       "\u203A Battery Care \u203A For Developers and AI Agents.")}};
        }
    }

    logAction(client, *url, true);
    // The agent's consent was decided already: these links never ask again.
    if (m_links.handleToolLink(*link, true) || m_links.handleHostLink(*link, true) || m_links.runWindowCommand(*url))
        return Json{{"ok", true}, {"result", {{"done", *url}}}};
    return Json{{"ok", false}, {"error", "Vantrel doesn't know that link."}};
}

} // namespace vantrel
