#pragma once

#include "platform/core/preference_domains.h"

#include <QVariantMap>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The simulated Mac's preference domains: the scenario's "preferences"
// section, one object per domain ({"com.apple.AppleMultitouchTrackpad":
// {"TrackpadThreeFingerTapGesture": 2}}); tests change values.
class SimPreferenceDomains final : public PreferenceDomains {
public:
    explicit SimPreferenceDomains(const nlohmann::json& section);
    QVariant value(const QString& domain, const QString& key) override;
    // An invalid value removes the key.
    void setValue(const QString& domain, const QString& key, const QVariant& value);

private:
    std::mutex m_mutex;
    std::map<QString, QVariantMap> m_domains;
};

} // namespace vantrel
