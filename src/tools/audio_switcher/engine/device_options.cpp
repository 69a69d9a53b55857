#include "tools/audio_switcher/engine/device_options.h"

#include "tools/audio_switcher/engine/json_fields.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace vantrel {

namespace {

// strtof in the C locale whatever the process locale is; the whole token must be the number.
std::optional<float> completeFloat(const QString& token) {
    if (token.isEmpty() || token.front().isSpace()) return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = token.toUtf8();
    char* end = nullptr;
    const float value = strtof_l(bytes.constData(), &end, cLocale);
    if (end == bytes.constData() || end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList lines(const QString& text) {
    QStringList out;
    QString current;
    for (QChar c : text) {
        if (isLineBreak(c)) {
            if (!current.isEmpty()) out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) out << current;
    return out;
}

QString trimmedSpaces(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].isSpace()) ++b;
    while (e > b && s[e - 1].isSpace()) --e;
    return s.mid(b, e - b);
}

template <class T, class F>
std::optional<std::vector<T>> strictList(const nlohmann::json& array, F decode) {
    if (!array.is_array()) return std::nullopt;
    std::vector<T> out;
    for (const auto& element : array) {
        auto v = decode(element);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
    }
    return out;
}

const char* const kKindNames[] = {"peak", "lowShelf", "highShelf"};

} // namespace

std::optional<float> parametricValue(const QString& key, const QStringList& tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].compare(key, Qt::CaseInsensitive) != 0) continue;
        if (i + 1 >= tokens.size()) return std::nullopt;
        QString next = tokens[i + 1];
        next.replace(QLatin1Char(','), QLatin1Char('.'));
        return completeFloat(next);
    }
    return std::nullopt;
}

std::optional<HeadphoneCorrection> HeadphoneCorrection::fromParametricText(const QString& text, const QString& name) {
    float preamp = 0;
    std::vector<CorrectionFilter> filters;
    for (const QString& raw : lines(text)) {
        const QString line = trimmedSpaces(raw);
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString lower = line.toLower();
        if (lower.startsWith(QLatin1String("preamp"))) {
            bool found = false;
            for (const QString& t : tokens) {
                if (auto v = completeFloat(t)) {
                    // A non-finite preamp is ignored; the line is done either way.
                    if (std::isfinite(*v)) preamp = *v;
                    found = true;
                    break;
                }
            }
            if (found) continue;
        }
        if (!lower.startsWith(QLatin1String("filter"))) continue;
        if (!tokens.contains(QLatin1String("ON")) && !tokens.contains(QLatin1String("on"))) continue;
        CorrectionFilter f;
        float defaultQ = 1.0f;
        auto has = [&](const char* a, const char* b) {
            return tokens.contains(QLatin1String(a)) || tokens.contains(QLatin1String(b));
        };
        if (has("PK", "PEQ")) f.kind = CorrectionFilter::Kind::peak;
        else if (has("LSC", "LS")) f.kind = CorrectionFilter::Kind::lowShelf, defaultQ = 0.71f;
        else if (has("HSC", "HS")) f.kind = CorrectionFilter::Kind::highShelf, defaultQ = 0.71f;
        else continue;
        auto fc = parametricValue(QStringLiteral("Fc"), tokens);
        if (!fc || !std::isfinite(*fc) || !(*fc > 0)) continue;
        auto gain = parametricValue(QStringLiteral("Gain"), tokens);
        if (!gain || !std::isfinite(*gain)) continue;
        auto q = parametricValue(QStringLiteral("Q"), tokens);
        if (q && !std::isfinite(*q)) continue; // a NaN or infinite Q would reach the filter
        f.frequency = *fc;
        f.gain = *gain;
        f.q = q.value_or(defaultQ);
        if (!(f.q > 0.1f)) f.q = 0.1f; // NaN included
        filters.push_back(f);
        if (filters.size() == 31) break;
    }
    if (filters.empty()) return std::nullopt;
    return HeadphoneCorrection{name, std::clamp(preamp, -30.0f, 6.0f), std::move(filters), true};
}

nlohmann::json toJson(const CorrectionFilter& f) {
    return {{"kind", kKindNames[int(f.kind)]}, {"frequency", f.frequency}, {"gain", f.gain}, {"q", f.q}};
}

std::optional<CorrectionFilter> correctionFilterFromJson(const nlohmann::json& o) {
    auto kind = jsonf::text(o, "kind");
    auto frequency = jsonf::number(o, "frequency");
    auto gain = jsonf::number(o, "gain");
    auto q = jsonf::number(o, "q");
    if (!kind || !frequency || !gain || !q) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (*kind == QLatin1String(kKindNames[i])) return CorrectionFilter{CorrectionFilter::Kind(i), *frequency, *gain, *q};
    return std::nullopt;
}

nlohmann::json toJson(const HeadphoneCorrection& c) {
    nlohmann::json filters = nlohmann::json::array();
    for (const auto& f : c.filters) filters.push_back(toJson(f));
    return {{"name", jsonf::str(c.name)}, {"preamp", c.preamp}, {"filters", filters}, {"isOn", c.isOn}};
}

std::optional<HeadphoneCorrection> headphoneCorrectionFromJson(const nlohmann::json& o) {
    auto name = jsonf::text(o, "name");
    auto preamp = jsonf::number(o, "preamp");
    auto isOn = jsonf::boolean(o, "isOn");
    auto* f = jsonf::field(o, "filters");
    if (!name || !preamp || !isOn || !f) return std::nullopt;
    auto filters = strictList<CorrectionFilter>(*f, correctionFilterFromJson);
    if (!filters) return std::nullopt;
    return HeadphoneCorrection{*name, *preamp, std::move(*filters), *isOn};
}

nlohmann::json toJson(const SpeakerGroup& g) {
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& d : g.devices) devices.push_back(toJson(d));
    return {{"id", jsonf::str(g.id.toString(QUuid::WithoutBraces).toUpper())}, {"name", jsonf::str(g.name)}, {"devices", devices}};
}

std::optional<SpeakerGroup> speakerGroupFromJson(const nlohmann::json& o) {
    auto id = jsonf::text(o, "id");
    auto name = jsonf::text(o, "name");
    auto* d = jsonf::field(o, "devices");
    if (!id || !name || !d) return std::nullopt;
    const QUuid uuid = QUuid::fromString(*id);
    if (uuid.isNull() || id->size() != 36) return std::nullopt;
    auto devices = strictList<SavedDevice>(*d, savedDeviceFromJson);
    if (!devices) return std::nullopt;
    return SpeakerGroup{uuid, *name, std::move(*devices)};
}

nlohmann::json toJson(const DeviceOptions& o) {
    auto list = [](const std::vector<SavedDevice>& devices) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& d : devices) a.push_back(toJson(d));
        return a;
    };
    nlohmann::json volumes = nlohmann::json::object();
    for (const auto& [uid, v] : o.volumes) volumes[jsonf::str(uid)] = v;
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& g : o.groups) groups.push_back(toJson(g));
    nlohmann::json corrections = nlohmann::json::object();
    for (const auto& [uid, c] : o.corrections) corrections[jsonf::str(uid)] = toJson(c);
    return {{"switchesByPriority", o.switchesByPriority},
            {"outputPriority", list(o.outputPriority)},
            {"inputPriority", list(o.inputPriority)},
            {"remembersVolumes", o.remembersVolumes},
            {"volumes", volumes},
            {"groups", groups},
            {"corrections", corrections}};
}

std::optional<DeviceOptions> deviceOptionsFromJson(const nlohmann::json& o) {
    if (!o.is_object()) return std::nullopt;
    DeviceOptions out;
    out.switchesByPriority = jsonf::boolean(o, "switchesByPriority").value_or(false);
    out.remembersVolumes = jsonf::boolean(o, "remembersVolumes").value_or(false);
    if (auto* v = jsonf::field(o, "outputPriority"))
        out.outputPriority = strictList<SavedDevice>(*v, savedDeviceFromJson).value_or(std::vector<SavedDevice>{});
    if (auto* v = jsonf::field(o, "inputPriority"))
        out.inputPriority = strictList<SavedDevice>(*v, savedDeviceFromJson).value_or(std::vector<SavedDevice>{});
    if (auto* v = jsonf::field(o, "groups"))
        out.groups = strictList<SpeakerGroup>(*v, speakerGroupFromJson).value_or(std::vector<SpeakerGroup>{});
    if (auto* v = jsonf::field(o, "volumes"); v && v->is_object()) {
        std::map<QString, float> volumes;
        bool ok = true;
        for (auto it = v->begin(); it != v->end() && ok; ++it) {
            nlohmann::json holder{{"v", it.value()}};
            if (auto n = jsonf::number(holder, "v")) volumes[QString::fromStdString(it.key())] = *n;
            else ok = false;
        }
        if (ok) out.volumes = std::move(volumes);
    }
    if (auto* v = jsonf::field(o, "corrections"); v && v->is_object()) {
        std::map<QString, HeadphoneCorrection> corrections;
        bool ok = true;
        for (auto it = v->begin(); it != v->end() && ok; ++it) {
            if (auto c = headphoneCorrectionFromJson(it.value())) corrections[QString::fromStdString(it.key())] = std::move(*c);
            else ok = false;
        }
        if (ok) out.corrections = std::move(corrections);
    }
    return out;
}

} // namespace vantrel
