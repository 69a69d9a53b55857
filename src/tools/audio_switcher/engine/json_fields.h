#pragma once

// Strict per-key readers for the stored records: a value of the wrong JSON
// type reads as nothing (nlohmann would turn true into 1.0 or 1.5 into 1).
// Include only from .cpp files.

#include "kit/base/json.h"
#include "kit/services/shortcuts/key_combo.h"

#include <cmath>
#include <limits>

namespace vantrel::jsonf {

inline const nlohmann::json* field(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

inline std::optional<bool> boolean(const nlohmann::json& object, std::string_view key) {
    auto* v = field(object, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// A finite number that fits a 32-bit float.
inline std::optional<float> number(const nlohmann::json& object, std::string_view key) {
    auto* v = field(object, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return float(d);
}

inline std::optional<std::int64_t> integer(const nlohmann::json& object, std::string_view key) {
    auto* v = field(object, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return v->get<std::int64_t>();
}

inline std::optional<QString> text(const nlohmann::json& object, std::string_view key) {
    auto* v = field(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string&>());
}

inline std::optional<KeyCombo> keyCombo(const nlohmann::json& object, std::string_view key) {
    auto* v = field(object, key);
    if (!v) return std::nullopt;
    try {
        return v->get<KeyCombo>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

inline std::string str(const QString& s) { return s.toStdString(); }

} // namespace vantrel::jsonf
