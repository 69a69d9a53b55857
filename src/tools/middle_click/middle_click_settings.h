#pragma once

#include "tools/middle_click/tap_recognizer.h"

#include <QDateTime>
#include <QStringList>

namespace vantrel {

class UserDefaults;

enum class MiddleClickGesture { tap, press };
QString rawValue(MiddleClickGesture g);

struct MiddleClickSettings {
    bool isOn = false;
    MiddleClickGesture gesture = MiddleClickGesture::tap;
    TapSensitivity sensitivity = TapSensitivity::standard;
    QStringList excludedApps;
    std::optional<QDateTime> pausedUntil;
    bool worksWithVoiceOver = false;

    bool operator==(const MiddleClickSettings&) const = default;

    static constexpr const char* kDefaultsKey = "middleClickSettings";
    // Field by field: a missing or malformed key keeps its default. Nothing
    // when the text is not a JSON object.
    static std::optional<MiddleClickSettings> decode(const QByteArray& json);
    QByteArray encode() const;
    static MiddleClickSettings load(UserDefaults& defaults);
    void save(UserDefaults& defaults) const;
};

} // namespace vantrel
