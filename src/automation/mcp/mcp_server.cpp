#include "automation/mcp/mcp_server.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <utility>

#include "kit/catalog/tool_id.h"
#include "kit/base/checked_file.h"
#include "kit/base/json.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/property_list.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace vantrel {

using json::Json;

struct MCPServer::Tool {
    QString name;
    QString description;
    Json properties;
    QStringList required;
    bool isAction = false;
};

namespace {

const QStringList kProtocolVersions{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

const char* const kInstructions =
    "Vantrel's tools on this Mac. Call vantrel_catalog to see what it can do and what the user allows, then "
    "vantrel_run. Battery and power tools help before long or heavy tasks.";

double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale; // halves away from zero
}

bool finiteThroughout(const Json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured())
        for (const Json& element : value)
            if (!finiteThroughout(element)) return false;
    return true;
}

// A JSON number with a whole value that fits a 64-bit integer.
std::optional<qint64> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return qint64(d);
    }
    return std::nullopt;
}

std::optional<double> numberOf(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<QString> textOf(const Json& object, const char* key) {
    std::optional<QString> text;
    json::read(object, key, text);
    return text;
}

Json property(const char* type, const QString& description) {
    return Json{{"type", type}, {"description", description}};
}

const char* kindName(MCPEnergyGroup::Kind kind) {
    switch (kind) {
    case MCPEnergyGroup::Kind::agent: return "agent";
    case MCPEnergyGroup::Kind::drain: return "developer tool";
    case MCPEnergyGroup::Kind::system: return "macOS";
    case MCPEnergyGroup::Kind::app: return "app";
    }
    return "app";
}

QString unavailableText() { return QStringLiteral("Vantrel can't read that on this Mac."); }

} // namespace

MCPServer::MCPServer(Send send, Machine machine, Write write, bool captureAvailable)
    : m_send(std::move(send)), m_machine(std::move(machine)), m_write(std::move(write)),
      m_captureAvailable(captureAvailable) {}

const std::vector<MCPServer::Tool>& MCPServer::tools() const {
    if (m_tools) return *m_tools;
    const bool capture = m_captureAvailable;
    auto list = std::make_shared<std::vector<Tool>>();
    list->push_back({"vantrel_catalog",
                     QStringLiteral("What Vantrel can do on this Mac: every action (") +
                         (capture ? QStringLiteral("capture, ") : QString()) +
                         QStringLiteral("timers, keep awake, sound devices, window layouts, every tool's settings\u2026) "
                                        "and the tools that take arguments, with which ones the user allows. Call this "
                                        "first."),
                     Json{{"query", property("string", QStringLiteral("Optional words to narrow the list, e.g. \"") +
                                                           (capture ? "capture" : "timer") +
                                                           QStringLiteral("\" or \"audio\"."))}},
                     {},
                     false});
    list->push_back({"vantrel_status",
                     "Every Vantrel tool: on or off, what it's doing, and anything that needs the user (a missing "
                     "permission, a shortcut that can't be used).",
                     Json::object(), {}, false});
    list->push_back(
        {"vantrel_run",
         "Run one action or tool from vantrel_catalog. Actions need the user's permission in Vantrel. Anything that "
         "can't be undone first returns a preview and a confirm token: show the preview to the user, and only if they "
         "agree, call again with the same action, arguments and the token.",
         Json{{"action", property("string", QStringLiteral("The id from vantrel_catalog, e.g. \"") +
                                                (capture ? "capture.window" : "timer.pomodoro") +
                                                QStringLiteral("\" or \"ai_usage\"."))},
              {"arguments", Json{{"type", "object"},
                                 {"description", "The tool's arguments, if it takes any."},
                                 {"additionalProperties", true}}},
              {"confirm", property("string", "The token from a preview, once the user has agreed.")}},
         {"action"},
         false});
    list->push_back({"get_ai_usage",
                     "AI agents' usage limits with reset times (Claude, Codex, Gemini), and Claude Code's tokens and "
                     "estimated cost by model and project.",
                     Json{{"days", property("integer", "7, 30 or 90 (default 7).")}}, {}, false});
    list->push_back({"get_ai_sessions",
                     "AI coding sessions running on this Mac now, which are working, and which are waiting for the "
                     "user (a permission prompt or a question).",
                     Json::object(), {}, false});
    list->push_back({"get_battery_status",
                     "Battery charge, whether it's charging or plugged in, time remaining, temperature and what the "
                     "Mac is drawing.",
                     Json::object(), {}, false});
    list->push_back({"get_battery_health", "Battery health: capacity compared with new, cycle count and design cycles.",
                     Json::object(), {}, false});
    list->push_back({"get_energy_by_app",
                     "Apps, AI agents and developer tools using the most power right now, in watts and battery % per "
                     "hour. Takes about two seconds.",
                     Json::object(), {}, false});
    list->push_back({"get_agent_usage",
                     "AI coding agents running now (Claude Code, Codex, Cursor\u2026) and the power each is using, "
                     "including everything it started.",
                     Json::object(), {}, false});
    list->push_back({"get_thermal_state", "Whether the Mac is cool, warm, or slowing down to cool off.", Json::object(),
                     {}, false});
    list->push_back({"get_charger", "The connected charger's wattage and whether it keeps up with the Mac.",
                     Json::object(), {}, false});
    list->push_back({"keep_awake",
                     "Keep the Mac awake for a while, e.g. during a long task. Needs the user's permission in Vantrel.",
                     Json{{"minutes", property("number", "How long, in minutes (up to 1440).")},
                          {"reason", property("string", "Shown to the user.")}},
                     {"minutes"},
                     true});
    list->push_back({"top_up",
                     "Charge the battery to 100% once, until it's unplugged. Needs an administrator to allow AI agents "
                     "to in Vantrel.",
                     Json::object(), {}, true});
    list->push_back({"set_charge_limit",
                     "Hold the battery at a level from 50 to 100%. Needs an administrator to allow AI agents to in "
                     "Vantrel.",
                     Json{{"percent", Json{{"type", "integer"}, {"minimum", 50}, {"maximum", 100}}}},
                     {"percent"},
                     true});
    m_tools = list;
    return *m_tools;
}

QStringList MCPServer::toolNames() const {
    QStringList names;
    for (const Tool& tool : tools()) names << tool.name;
    return names;
}

QString MCPServer::jsonText(const Json& value) {
    if ((!value.is_object() && !value.is_array()) || !finiteThroughout(value)) return QStringLiteral("{}");
    try {
        const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::strict);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    } catch (const nlohmann::json::exception&) {
        return QStringLiteral("{}");
    }
}

QString MCPServer::escapeLinkComponent(const QString& text) {
    static const QByteArray kept = "!$'()*+,-.:;@_~";
    const QByteArray bytes = text.toUtf8();
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c)) {
            out += QLatin1Char(c);
        } else {
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

void MCPServer::write(const Json& message) {
    const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    m_write(QByteArray(text.data(), qsizetype(text.size())));
}

void MCPServer::reply(const Json& id, const Json& result) {
    write(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void MCPServer::handleLine(const QByteArray& line) {
    const std::optional<Json> parsed = json::parse(line);
    if (!parsed || !parsed->is_object()) return;
    const Json& message = *parsed;
    const auto methodIt = message.find("method");
    if (methodIt == message.end() || !methodIt->is_string()) return;
    const auto idIt = message.find("id");
    if (idIt == message.end()) return; // a notification: nothing is done, nothing answered
    // JSON-RPC ids are strings, numbers or null; anything else is not echoed back.
    if (!idIt->is_string() && !idIt->is_number() && !idIt->is_null()) {
        write(Json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", Json{{"code", -32600}, {"message", "Invalid Request"}}}});
        return;
    }
    const Json id = *idIt;
    const std::string method = methodIt->get<std::string>();
    Json params = Json::object();
    if (auto p = message.find("params"); p != message.end() && p->is_object()) params = *p;

    if (method == "initialize") {
        if (auto info = params.find("clientInfo"); info != params.end() && info->is_object()) {
            // Kept for the whole session and sent with every request: a name
            // the size of a whole message would be too.
            if (auto name = textOf(*info, "name")) m_clientName = name->left(kMaxClientName);
        }
        QString version = kProtocolVersions.first();
        if (auto asked = textOf(params, "protocolVersion"); asked && kProtocolVersions.contains(*asked)) version = *asked;
        reply(id, Json{{"protocolVersion", version},
                       {"capabilities", Json{{"tools", Json::object()}}},
                       {"serverInfo", Json{{"name", "vantrel"}, {"version", "1.0"}}},
                       {"instructions", kInstructions}});
    } else if (method == "ping") {
        reply(id, Json::object());
    } else if (method == "tools/list") {
        Json list = Json::array();
        for (const Tool& tool : tools()) {
            Json required = Json::array();
            for (const QString& r : tool.required) required.push_back(r);
            list.push_back(Json{{"name", tool.name},
                                {"description", tool.description},
                                {"inputSchema", Json{{"type", "object"},
                                                     {"properties", tool.properties},
                                                     {"required", required}}}});
        }
        reply(id, Json{{"tools", list}});
    } else if (method == "tools/call") {
        const QString name = textOf(params, "name").value_or(QString());
        Json arguments = Json::object();
        if (auto a = params.find("arguments"); a != params.end() && a->is_object()) arguments = *a;
        auto answer = [this, id](const Result& result) {
            reply(id, Json{{"content", Json::array({Json{{"type", "text"}, {"text", result.first}}})}, {"isError", result.second}});
        };
        if (!callLater(name, answer)) answer(call(name, arguments));
    } else {
        write(Json{{"jsonrpc", "2.0"},
                   {"id", id},
                   {"error", Json{{"code", -32601}, {"message", "Unknown method " + method}}}});
    }
}

bool MCPServer::callLater(const QString& name, const std::function<void(const Result&)>& answer) {
    const bool energy = name == QLatin1String("get_energy_by_app") || name == QLatin1String("get_agent_usage");
    if (!energy || !m_machine.measureEnergyLater || !m_machine.battery) return false;
    // The measuring window runs on the loop; other requests are served meanwhile.
    ++m_pending;
    std::weak_ptr<bool> alive = m_alive;
    m_machine.measureEnergyLater([this, alive, name, answer](std::vector<MCPEnergyGroup> groups) {
        if (!alive.lock()) return;
        answer(energyRows(name, m_machine.battery(), groups));
        --m_pending;
        if (m_pending == 0 && m_inputEnded && m_finished) m_finished();
    });
    return true;
}

MCPServer::Result MCPServer::ask(Json request) {
    request["client"] = m_clientName;
    request["via"] = "mcp";
    const AutomationClient::Outcome outcome = m_send(request, 60.0);
    if (outcome.kind() == AutomationClient::Kind::unreachable)
        return {QStringLiteral("Vantrel isn't running, and couldn't be opened."), true};
    if (outcome.kind() == AutomationClient::Kind::noAnswer) return {QStringLiteral("Vantrel didn't answer."), true};
    const Json& reply = outcome.reply();
    auto flag = [&reply](const char* key) {
        const auto it = reply.find(key);
        return it != reply.end() && it->is_boolean() && it->get<bool>();
    };
    if (flag("ok")) {
        const auto it = reply.find("result");
        return {it == reply.end() ? QStringLiteral("{}") : jsonText(*it), false};
    }
    if (flag("needsConfirmation")) return {jsonText(reply), false};
    if (auto error = textOf(reply, "error")) return {*error, true};
    return {QStringLiteral("Vantrel said no."), true};
}

MCPServer::Result MCPServer::openLink(const QString& link, const QString& successText) {
    const Result result = ask(Json{{"op", "run"}, {"action", "open_link"}, {"arguments", Json{{"url", link}}}});
    if (result.second) return result;
    return {successText, false};
}

MCPServer::Result MCPServer::call(const QString& name, const Json& arguments) {
    const auto& list = tools();
    if (std::none_of(list.begin(), list.end(), [&](const Tool& t) { return t.name == name; }))
        return {QStringLiteral("Unknown tool ") + name + '.', true};

    if (name == QLatin1String("keep_awake")) {
        if (!m_machine.keepAwakeAllowed || !m_machine.keepAwakeAllowed())
            return {QStringLiteral("The user hasn't allowed keep_awake. They can turn it on in Vantrel \u203A Battery "
                                   "Care \u203A For Developers and AI Agents."),
                    true};
        double minutes = numberOf(arguments, "minutes").value_or(30.0);
        if (minutes <= 1) minutes = 1;
        else if (minutes > 1440) minutes = 1440;
        const qint64 n = qint64(std::trunc(minutes));
        const QString reason = textOf(arguments, "reason").value_or(m_clientName).left(kMaxClientName);
        return openLink(QStringLiteral("vantrel://battery/keepawake?minutes=%1&reason=%2")
                            .arg(n)
                            .arg(escapeLinkComponent(reason)),
                        QStringLiteral("Keeping the Mac awake for %1 minutes.").arg(n));
    }
    if (name == QLatin1String("vantrel_catalog"))
        return ask(Json{{"op", "catalog"}, {"query", textOf(arguments, "query").value_or(QString())}});
    if (name == QLatin1String("vantrel_status")) return ask(Json{{"op", "status"}});
    if (name == QLatin1String("vantrel_run")) {
        Json request{{"op", "run"}, {"action", textOf(arguments, "action").value_or(QString())}};
        const auto args = arguments.find("arguments");
        request["arguments"] = args != arguments.end() && args->is_object() ? *args : Json::object();
        if (auto confirm = textOf(arguments, "confirm")) request["confirm"] = *confirm;
        return ask(request);
    }
    if (name == QLatin1String("get_ai_usage")) {
        qint64 days = 7;
        if (auto d = arguments.find("days"); d != arguments.end())
            if (auto whole = wholeNumber(*d)) days = *whole;
        return ask(Json{{"op", "run"}, {"action", "ai_usage"}, {"arguments", Json{{"days", days}}}});
    }
    if (name == QLatin1String("get_ai_sessions"))
        return ask(Json{{"op", "run"}, {"action", "ai_sessions"}, {"arguments", Json::object()}});
    if (name == QLatin1String("top_up"))
        return openLink(QStringLiteral("vantrel://battery/topup"),
                        QStringLiteral("Asked Vantrel to charge to 100% until it's unplugged; its charging helper does it."));
    if (name == QLatin1String("set_charge_limit")) {
        std::optional<qint64> percent;
        if (auto p = arguments.find("percent"); p != arguments.end() && p->is_number()) {
            if (auto whole = wholeNumber(*p)) percent = whole;
            else if (p->is_number_float() && std::fabs(p->get<double>()) < 9.2e18)
                percent = qint64(std::trunc(p->get<double>()));
        }
        if (!percent || *percent < 50 || *percent > 100)
            return {QStringLiteral("Give a percent from 50 to 100."), true};
        return openLink(QStringLiteral("vantrel://battery/limit/%1").arg(*percent),
                        QStringLiteral("Asked Vantrel to hold the battery at %1%; its charging helper does it.").arg(*percent));
    }
    if (name == QLatin1String("get_thermal_state")) {
        const MCPThermalState state = m_machine.thermalState ? m_machine.thermalState() : MCPThermalState::unknown;
        const char* text = "unknown";
        switch (state) {
        case MCPThermalState::nominal: text = "cool"; break;
        case MCPThermalState::fair: text = "warm"; break;
        case MCPThermalState::serious: text = "hot: slowing down to cool off"; break;
        case MCPThermalState::critical: text = "very hot: much slower until it cools"; break;
        case MCPThermalState::unknown: break;
        }
        return {jsonText(Json{{"thermal_state", text}}), false};
    }

    // Battery and energy readings, taken in this process.
    if (!m_machine.battery) return {unavailableText(), true};
    const std::optional<MCPBatteryReading> battery = m_machine.battery();
    if (name == QLatin1String("get_battery_status")) {
        if (!battery) return {QStringLiteral("This Mac has no battery; it always runs on power."), false};
        return {jsonText(Json{{"percent", battery->percent},
                              {"charging", battery->isCharging},
                              {"plugged_in", battery->isPluggedIn},
                              {"minutes_remaining", battery->minutesRemaining ? Json(*battery->minutesRemaining) : Json()},
                              {"temperature_c", battery->temperature ? Json(*battery->temperature) : Json()},
                              {"mac_watts", roundTo(battery->drawWatts, 1)}}),
                false};
    }
    if (name == QLatin1String("get_battery_health")) {
        if (!battery) return {QStringLiteral("This Mac has no battery."), false};
        return {jsonText(Json{{"health_percent", battery->healthPercent},
                              {"cycles", battery->cycleCount},
                              {"design_cycles", battery->designCycles},
                              {"capacity_mah", battery->maxCapacity},
                              {"design_capacity_mah", battery->designCapacity}}),
                false};
    }
    if (name == QLatin1String("get_charger")) {
        if (!battery) return {QStringLiteral("This Mac has no battery."), false};
        if (!battery->charger) return {jsonText(Json{{"plugged_in", false}}), false};
        const double batteryWatts = battery->voltage * double(battery->amperage) / 1000.0;
        return {jsonText(Json{{"plugged_in", true},
                              {"watts", battery->charger->watts},
                              {"name", battery->charger->name ? Json(*battery->charger->name) : Json()},
                              {"keeping_up", batteryWatts > -2}}),
                false};
    }
    // get_energy_by_app and get_agent_usage
    if (!m_machine.measureEnergy) return {unavailableText(), true};
    return energyRows(name, battery, m_machine.measureEnergy());
}

MCPServer::Result MCPServer::energyRows(const QString& name, const std::optional<MCPBatteryReading>& battery,
                                        const std::vector<MCPEnergyGroup>& groups) const {
    const double batteryWattHours =
        battery ? double(battery->maxCapacity) * std::max(battery->voltage, 10.0) / 1000.0 : 0.0;
    const bool agentsOnly = name == QLatin1String("get_agent_usage");
    Json rows = Json::array();
    for (const MCPEnergyGroup& group : groups) {
        if (agentsOnly ? group.kind != MCPEnergyGroup::Kind::agent : !(group.watts > 0.05)) continue;
        Json row{{"name", group.name},
                 {"watts", roundTo(group.watts, 2)},
                 {"processes", group.processes},
                 {"kind", kindName(group.kind)}};
        if (batteryWattHours > 0) row["battery_percent_per_hour"] = roundTo(group.watts / batteryWattHours * 100.0, 1);
        rows.push_back(row);
        if (rows.size() == 15) break;
    }
    return {jsonText(Json{{"items", rows}}), false};
}

void MCPServer::feed(const char* start, const char* end) {
    // Lines longer than kMaxLine are skipped like any unreadable line, and
    // never held whole in memory.
    while (start < end) {
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        const char* stop = lf ? lf : end;
        if (!m_skipping) {
            m_line.append(start, stop - start);
            if (m_line.size() > kMaxLine + 1) { // + 1: room for a carriage return before the line feed
                m_line.clear();
                m_line.squeeze();
                m_skipping = true;
            }
        }
        if (!lf) break;
        finishLine();
        start = lf + 1;
    }
}

void MCPServer::finishLine() {
    if (!m_skipping) {
        if (m_line.endsWith('\r')) m_line.chop(1);
        const QByteArray line = std::exchange(m_line, QByteArray());
        handleLine(line);
    }
    m_line.clear();
    m_skipping = false;
}

void MCPServer::endInput() {
    if (!m_line.isEmpty() && !m_skipping) finishLine();
    m_inputEnded = true;
}

int MCPServer::run(int inputFd) {
    QByteArray buffer(65536, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(inputFd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        feed(buffer.constData(), buffer.constData() + n);
    }
    endInput();
    return 0;
}

int MCPServer::serve(int inputFd) {
    QEventLoop events;
    QSocketNotifier notifier(inputFd, QSocketNotifier::Read);
    QByteArray buffer(65536, Qt::Uninitialized);
    m_finished = [&events] { events.quit(); };
    QObject::connect(&notifier, &QSocketNotifier::activated, &events, [&] {
        const ssize_t n = ::read(inputFd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n > 0) return feed(buffer.constData(), buffer.constData() + n);
        notifier.setEnabled(false);
        endInput();
        // Answers still being measured are written before the server ends.
        if (m_pending == 0) events.quit();
    });
    events.exec();
    m_finished = nullptr;
    return 0;
}

bool MCPServer::keepAwakeAllowedInDefaults(const QString& defaultsPath) {
    // The app's own defaults, read under the app's own limit; whatever else
    // is there (a FIFO, a device, a huge file) allows nothing.
    const auto read = readOutsideFile(defaultsPath, PlistUserDefaults::kFileLimit, FollowLinks::yes);
    if (!read) return false;
    const std::optional<QVariant> domain = plist::parse(read.value());
    if (!domain) return false;
    const QVariant stored = domain->toMap().value(QStringLiteral("batteryCareSettings"));
    QByteArray bytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : stored.toString().toUtf8();
    const std::optional<Json> settings = json::parse(bytes);
    if (!settings || !settings->is_object()) return false;
    const auto it = settings->find("agentPermissions");
    if (it == settings->end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(), [](const Json& p) { return p.is_string() && p == "keep_awake"; });
}

int MCPServer::runStandard(const Machine& machine, const Platform& platform) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto client = std::make_shared<AutomationClient>(AutomationClient::defaultOptions(platform));
    MCPServer server([client](const Json& request, double timeout) { return client->send(request, timeout); }, machine,
                     [](const QByteArray& line) {
                         std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
                         std::fputc('\n', stdout);
                         std::fflush(stdout);
                     },
                     !isUnreleased(ToolID::capture));
    // On the loop when something answers later; a plain read loop otherwise.
    return machine.measureEnergyLater ? server.serve(STDIN_FILENO) : server.run(STDIN_FILENO);
}

} // namespace vantrel
