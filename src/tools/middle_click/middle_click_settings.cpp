#include "tools/middle_click/middle_click_settings.h"

#include "kit/base/clock.h"
#include "platform/core/user_defaults.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

QString rawValue(MiddleClickGesture g) { return g == MiddleClickGesture::tap ? QStringLiteral("tap") : QStringLiteral("press"); }

std::optional<MiddleClickSettings> MiddleClickSettings::decode(const QByteArray& data) {
    const auto json = nlohmann::json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    MiddleClickSettings s;
    auto boolean = [&](const char* key, bool& out) {
        if (auto it = json.find(key); it != json.end() && it->is_boolean()) out = it->get<bool>();
    };
    auto text = [&](const char* key) -> std::optional<QString> {
        if (auto it = json.find(key); it != json.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
        return std::nullopt;
    };
    boolean("isOn", s.isOn);
    boolean("worksWithVoiceOver", s.worksWithVoiceOver);
    if (auto g = text("gesture"); g && (*g == QLatin1String("tap") || *g == QLatin1String("press")))
        s.gesture = *g == QLatin1String("tap") ? MiddleClickGesture::tap : MiddleClickGesture::press;
    if (auto raw = text("sensitivity"))
        if (auto sensitivity = tapSensitivityFrom(*raw)) s.sensitivity = *sensitivity;
    if (auto it = json.find("excludedApps"); it != json.end() && it->is_array()) {
        QStringList apps;
        bool allStrings = true;
        for (const auto& e : *it) {
            if (!e.is_string()) allStrings = false;
            else apps << QString::fromStdString(e.get<std::string>());
        }
        if (allStrings) s.excludedApps = apps;
    }
    if (auto it = json.find("pausedUntil"); it != json.end() && it->is_number()) {
        const double seconds = it->get<double>();
        if (std::isfinite(seconds)) s.pausedUntil = fromReferenceSeconds(std::min(seconds, kDistantFutureSeconds));
    }
    return s;
}

QByteArray MiddleClickSettings::encode() const {
    nlohmann::json json = {{"isOn", isOn},
                           {"gesture", rawValue(gesture).toStdString()},
                           {"sensitivity", rawValue(sensitivity).toStdString()},
                           {"excludedApps", nlohmann::json::array()},
                           {"worksWithVoiceOver", worksWithVoiceOver}};
    for (const QString& app : excludedApps) json["excludedApps"].push_back(app.toStdString());
    if (pausedUntil) json["pausedUntil"] = toReferenceSeconds(*pausedUntil);
    return QByteArray::fromStdString(json.dump());
}

MiddleClickSettings MiddleClickSettings::load(UserDefaults& defaults) {
    const QVariant stored = defaults.value(QString::fromLatin1(kDefaultsKey));
    if (!stored.isValid()) return {};
    return decode(stored.toByteArray()).value_or(MiddleClickSettings{});
}

void MiddleClickSettings::save(UserDefaults& defaults) const {
    defaults.setValue(QString::fromLatin1(kDefaultsKey), encode());
}

} // namespace vantrel
