#pragma once

// JSON conventions shared by every settings record and data file.
// Include only from .cpp files: nlohmann's header is large.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/base/clock.h"

NLOHMANN_JSON_NAMESPACE_BEGIN
template <>
struct adl_serializer<QString> {
    static void to_json(json& j, const QString& s) { j = s.toStdString(); }
    static void from_json(const json& j, QString& s) {
        if (!j.is_string()) throw detail::type_error::create(302, "expected a string", &j);
        s = QString::fromStdString(j.get_ref<const std::string&>());
    }
};
// UUIDs are stored as upper-case text without braces.
template <>
struct adl_serializer<QUuid> {
    static void to_json(json& j, const QUuid& u) {
        j = u.toString(QUuid::WithoutBraces).toUpper().toStdString();
    }
    static void from_json(const json& j, QUuid& u) {
        if (!j.is_string()) throw detail::type_error::create(302, "expected a UUID string", &j);
        QUuid parsed = QUuid::fromString(QString::fromStdString(j.get_ref<const std::string&>()));
        if (parsed.isNull()) throw detail::type_error::create(302, "not a UUID", &j);
        u = parsed;
    }
};
// Dates are stored as seconds since 2001-01-01 UTC, as a number.
template <>
struct adl_serializer<QDateTime> {
    static void to_json(json& j, const QDateTime& d) { j = vantrel::toReferenceSeconds(d); }
    static void from_json(const json& j, QDateTime& d) {
        if (!j.is_number()) throw detail::type_error::create(302, "expected a date number", &j);
        d = vantrel::fromReferenceSeconds(j.get<double>());
    }
};
NLOHMANN_JSON_NAMESPACE_END

namespace vantrel::json {

using Json = nlohmann::json;

// Tolerant read of one field: a missing, null or wrong-typed value leaves
// `out` at its default and returns false. Never throws.
template <class T>
bool read(const Json& object, std::string_view key, T& out) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return false;
    try {
        T value = it->template get<T>();
        out = std::move(value);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Same for an optional field: absent, null or wrong-typed reads as nothing.
template <class T>
bool read(const Json& object, std::string_view key, std::optional<T>& out) {
    T value{};
    if (read(object, key, value)) {
        out = std::move(value);
        return true;
    }
    out.reset();
    return false;
}

// Writes an optional field only when present.
template <class T>
void writeOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// Decodes every element of an array that decodes; the rest are dropped.
template <class T>
std::vector<T> lenientList(const Json& array) {
    std::vector<T> out;
    if (!array.is_array()) return out;
    out.reserve(array.size());
    for (const auto& element : array) {
        try {
            out.push_back(element.template get<T>());
        } catch (const nlohmann::json::exception&) {
        }
    }
    return out;
}

// Tolerant read of a list field with lenient elements.
template <class T>
bool readList(const Json& object, std::string_view key, std::vector<T>& out) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return false;
    out = lenientList<T>(*it);
    return true;
}

template <class T>
bool readList(const Json& object, std::string_view key, std::optional<std::vector<T>>& out) {
    std::vector<T> list;
    if (readList(object, key, list)) {
        out = std::move(list);
        return true;
    }
    out.reset();
    return false;
}

// Lays `overlay` over `base`: objects merge key by key, recursively; anything
// else in the overlay (arrays, scalars, null) replaces what the base holds.
Json mergeJSON(const Json& base, const Json& overlay);

// Parses bytes strictly (the top level must be an object or array); text
// nested more than 512 levels deep is refused.
std::optional<Json> parse(const QByteArray& bytes);
QByteArray dump(const Json& value);

// Decodes stored settings laid over the JSON form of the defaults, so missing
// fields take their defaults; falls back to decoding the stored bytes alone,
// then to the defaults. Never throws.
template <class T>
T decodeSettings(const QByteArray& stored, const T& defaults) {
    try {
        Json d = defaults;
        if (auto s = parse(stored); s && d.is_object()) {
            Json merged = mergeJSON(d, *s);
            return merged.template get<T>();
        }
    } catch (const nlohmann::json::exception&) {
    }
    try {
        if (auto s = parse(stored)) return s->template get<T>();
    } catch (const nlohmann::json::exception&) {
    }
    return defaults;
}

template <class T>
QByteArray encode(const T& value) {
    try {
        return dump(Json(value));
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

} // namespace vantrel::json
