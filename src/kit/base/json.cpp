#include "kit/base/json.h"

namespace vantrel::json {

Json mergeJSON(const Json& base, const Json& overlay) {
    if (!base.is_object() || !overlay.is_object()) return overlay;
    Json result = base;
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        auto existing = result.find(it.key());
        if (existing != result.end()) {
            *existing = mergeJSON(*existing, it.value());
        } else {
            result[it.key()] = it.value();
        }
    }
    return result;
}

std::optional<Json> parse(const QByteArray& bytes) {
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

QByteArray dump(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace vantrel::json
