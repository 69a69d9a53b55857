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

namespace {

// Copying and printing a value recurse once per level, so hostile text nested
// a hundred thousand deep would overflow the stack long after parsing it.
// Nothing we read legitimately comes near this.
constexpr int kMaxNesting = 512;

bool nestsTooDeep(const QByteArray& bytes) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parse(const QByteArray& bytes) {
    if (nestsTooDeep(bytes)) return std::nullopt;
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

QByteArray dump(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace vantrel::json
