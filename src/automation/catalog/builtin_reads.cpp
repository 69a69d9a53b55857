#include "automation/catalog/builtin_reads.h"

#include "model/directory/tool_directory.h"
#include "kit/base/json.h"

#include <climits>
#include <cmath>

namespace vantrel::BuiltinReads {

using json::Json;

Json toolStatus(ToolID tool, const ToolDirectory& tools) {
    const auto issues = tools.issues(tool);
    Json entry = {
        {"id", rawValue(tool)},
        {"name", info(tool).name},
        {"category", title(info(tool).category)},
        {"status", tools.summary(tool).text},
        {"needs_attention", !issues.empty()},
    };
    if (auto page = parent(tool)) entry["part_of"] = rawValue(*page);
    if (auto on = tools.isOn(tool)) entry["on"] = *on;
    if (!issues.empty()) {
        Json texts = Json::array();
        for (const auto& issue : issues) texts.push_back(issue.text);
        entry["issues"] = std::move(texts);
    }
    return entry;
}

Json statusReport(const ToolDirectory& tools) {
    Json list = Json::array();
    for (ToolID tool : orderedWithParts(tools.visibleTools())) list.push_back(toolStatus(tool, tools));
    return Json{{"tools", std::move(list)}};
}

namespace {

std::optional<long long> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        return v > (unsigned long long)LLONG_MAX ? std::nullopt : std::optional<long long>((long long)v);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return (long long)d;
        return std::nullopt;
    }
    if (value.is_string()) {
        const QString text = value.get<QString>();
        qsizetype i = 0;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
        if (i == text.size()) return std::nullopt;
        for (qsizetype j = i; j < text.size(); ++j)
            if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
        bool ok = false;
        const long long n = text.toLongLong(&ok);
        return ok ? std::optional<long long>(n) : std::nullopt;
    }
    return std::nullopt;
}

template <class Row>
Json usageRow(const Row& row, const char* key) {
    return Json{{key, row.name}, {"tokens", row.totals.tokens()}, {"cost_usd", roundToCents(row.cost)}};
}

} // namespace

double roundToCents(double amount) { return std::round(amount * 100.0) / 100.0; }

int usageDays(const Json& arguments) {
    std::optional<long long> days;
    if (arguments.is_object()) {
        if (auto it = arguments.find("days"); it != arguments.end()) days = wholeNumber(*it);
    }
    if (days && (*days == 7 || *days == 30 || *days == 90)) return int(*days);
    return 7;
}

Json limitJSON(const AILimit& limit, const QString& agent, const QDateTime& now) {
    const bool reset = limit.resetsAt && limit.resetsAt->isValid() && *limit.resetsAt <= now;
    const long long percent = std::isfinite(limit.percent) ? std::llround(limit.percent) : 0;
    Json out = {{"agent", agent}, {"limit", limit.title}, {"percent_used", reset ? 0 : percent}};
    if (limit.resetsAt && limit.resetsAt->isValid())
        out["resets_at"] = limit.resetsAt->toUTC().toString(Qt::ISODate);
    return out;
}

Json aiUsage(const AIUsageSource& usage, const Json& arguments, const QDateTime& now) {
    const int days = usageDays(arguments);
    if (usage.refresh) usage.refresh(60);

    Json limits = Json::array();
    const std::pair<AIUsageAgent, const char*> agents[] = {
        {AIUsageAgent::claude, "Claude"}, {AIUsageAgent::codex, "Codex"}, {AIUsageAgent::gemini, "Gemini"}};
    for (const auto& [agent, name] : agents) {
        const auto reading = usage.reading ? usage.reading(agent) : std::nullopt;
        if (!reading) continue;
        for (const auto& limit : reading->limits) limits.push_back(limitJSON(limit, QString::fromUtf8(name), now));
    }
    Json out = {{"limits", std::move(limits)}};

    const auto summary = usage.claudeSummary ? usage.claudeSummary(days, now) : std::nullopt;
    if (!summary) return out;
    const auto& t = summary->totals;
    Json byModel = Json::array();
    for (std::size_t i = 0; i < summary->byModel.size() && i < 6; ++i)
        byModel.push_back(usageRow(summary->byModel[i], "model"));
    Json byProject = Json::array();
    for (std::size_t i = 0; i < summary->byProject.size() && i < 10; ++i)
        byProject.push_back(usageRow(summary->byProject[i], "project"));
    out["claude_code"] = Json{
        {"days", days},
        {"replies", t.messages},
        {"tokens", t.tokens()},
        {"estimated_cost_usd", roundToCents(summary->cost)},
        {"note", "At Anthropic's API prices; a Pro or Max plan pays a flat price."},
        {"by_model", std::move(byModel)},
        {"by_project", std::move(byProject)},
    };
    return out;
}

Json sessionJSON(const AISession& s) {
    Json out = {
        {"tool", displayName(s.tool)},
        {"label", s.title()},
        {"state", s.stateText()},
        {"needs_user", s.waitingFor.has_value()},
        {"working", s.isWorking().value_or(false)},
    };
    if (s.folder) out["folder"] = *s.folder;
    if (s.sessionName) out["name"] = *s.sessionName;
    return out;
}

Json aiSessions(const AISessionSource& sessions) {
    Json out = Json::array();
    if (sessions.sessions)
        for (const auto& s : sessions.sessions()) out.push_back(sessionJSON(s));
    return out;
}

Json audio(const AudioSource& audio) {
    if (!audio.isSet() || !audio.isOn()) return Json{{"error", "Audio Control is off."}};
    const AudioSnapshot snapshot = audio.snapshot();
    auto named = [&](AudioRoute route) -> Json {
        if (auto device = snapshot.defaultDevice(route)) return audio.displayName(*device);
        return nullptr;
    };
    auto names = [&](AudioRoute route) {
        Json out = Json::array();
        for (const auto& device : snapshot.devicesFor(route)) out.push_back(audio.displayName(device));
        return out;
    };
    Json outputs = names(AudioRoute::output);
    Json inputs = names(AudioRoute::input);
    return Json{{"output", named(AudioRoute::output)},
                {"microphone", named(AudioRoute::input)},
                {"outputs", std::move(outputs)},
                {"microphones", std::move(inputs)}};
}

Json cleanupBasket(const CleanupBasketSource& basket) {
    Json items = Json::array();
    std::int64_t total = 0;
    if (basket.items) {
        for (const auto& item : basket.items()) {
            items.push_back(Json{{"path", item.url.toLocalFile()}, {"bytes", item.bytes}, {"group", item.group}, {"reason", item.reason}});
            total += item.bytes;
        }
    }
    return Json{{"items", std::move(items)}, {"total_bytes", total}};
}

} // namespace vantrel::BuiltinReads
