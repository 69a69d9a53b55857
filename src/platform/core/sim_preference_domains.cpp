#include "platform/core/sim_preference_domains.h"

#include <nlohmann/json.hpp>

namespace vantrel {

SimPreferenceDomains::SimPreferenceDomains(const nlohmann::json& section) {
    if (!section.is_object()) return;
    for (const auto& [domain, keys] : section.items()) {
        if (!keys.is_object()) continue;
        QVariantMap& map = m_domains[QString::fromStdString(domain)];
        for (const auto& [key, value] : keys.items()) {
            const QString name = QString::fromStdString(key);
            if (value.is_boolean()) map.insert(name, value.get<bool>());
            else if (value.is_number_integer()) map.insert(name, qlonglong(value.get<std::int64_t>()));
            else if (value.is_number()) map.insert(name, value.get<double>());
            else if (value.is_string()) map.insert(name, QString::fromStdString(value.get<std::string>()));
        }
    }
}

QVariant SimPreferenceDomains::value(const QString& domain, const QString& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_domains.find(domain);
    return it == m_domains.end() ? QVariant() : it->second.value(key);
}

void SimPreferenceDomains::setValue(const QString& domain, const QString& key, const QVariant& value) {
    std::lock_guard lock(m_mutex);
    if (value.isValid()) m_domains[domain].insert(key, value);
    else m_domains[domain].remove(key);
}

} // namespace vantrel
