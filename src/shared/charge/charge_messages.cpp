#include "shared/charge/charge_messages.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vantrel {
namespace {

using Json = nlohmann::json;

struct Malformed {};

QByteArray dump(const Json& j) { return QByteArray::fromStdString(j.dump()); }

// Standard base64 with padding and no line breaks, strictly.
std::optional<QByteArray> strictBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alnum && !pad) return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Parses, checks the top-level and nested key sets; throws Malformed.
Json parseStrict(const QByteArray& data, std::initializer_list<std::string_view> allowed,
                 const std::vector<std::pair<std::string, std::vector<std::string>>>& nested = {}) {
    Json j = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw Malformed{};
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (auto a : allowed) known = known || key == a;
        if (!known) throw Malformed{};
    }
    for (const auto& [outer, inner] : nested) {
        const auto it = j.find(outer);
        if (it == j.end() || !it->is_object()) throw Malformed{};
        for (const auto& [key, value] : it->items()) {
            bool known = false;
            for (const auto& a : inner) known = known || key == a;
            if (!known) throw Malformed{};
        }
    }
    return j;
}

const Json& required(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) throw Malformed{};
    return *it;
}
bool boolean(const Json& j, const char* key) {
    const Json& v = required(j, key);
    if (!v.is_boolean()) throw Malformed{};
    return v.get<bool>();
}
std::optional<bool> optionalBool(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_boolean()) throw Malformed{};
    return it->get<bool>();
}
ChargeOrigin origin(const Json& j) {
    const Json& v = required(j, "origin");
    if (!v.is_string()) throw Malformed{};
    const auto o = chargeOriginFromRaw(QString::fromStdString(v.get<std::string>()));
    if (!o) throw Malformed{};
    return *o;
}
std::optional<QByteArray> authorization(const Json& j) {
    const auto it = j.find("authorization");
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw Malformed{};
    auto bytes = strictBase64(it->get<std::string>());
    if (!bytes) throw Malformed{};
    return bytes;
}
void putAuthorization(Json& j, const std::optional<QByteArray>& a) {
    if (a) j["authorization"] = a->toBase64().toStdString();
}
bool authorizationFits(const std::optional<QByteArray>& a) { return !a || a->size() == 32; }

template <class T, class F>
Result<T, HelperError> readStrictly(const QByteArray& data, F&& body) {
    if (data.size() > kChargeRequestLimit) return fail(HelperError::tooLarge);
    try {
        return body();
    } catch (const Malformed&) {
        return fail(HelperError::malformed);
    } catch (const nlohmann::json::exception&) {
        return fail(HelperError::malformed);
    }
}

std::vector<std::string> configKeys() {
    std::vector<std::string> out;
    for (const char* n : ChargeConfig::fieldNames()) out.emplace_back(n);
    return out;
}

} // namespace

std::optional<std::int64_t> buildNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QByteArray encode(const HelloRequest& m) {
    return dump(Json{{"protocolVersion", m.protocolVersion}, {"appBuild", m.appBuild.toStdString()}});
}
QByteArray encode(const ApplyRequest& m) {
    Json j{{"config", m.config.toJson()}, {"origin", rawValue(m.origin).toStdString()}};
    putAuthorization(j, m.authorization);
    return dump(j);
}
QByteArray encode(const PowerModesRequest& m) {
    Json j{{"origin", rawValue(m.origin).toStdString()}};
    if (m.lowPowerOnBattery) j["lowPowerOnBattery"] = *m.lowPowerOnBattery;
    if (m.lowPowerOnCharger) j["lowPowerOnCharger"] = *m.lowPowerOnCharger;
    if (m.highPowerOnCharger) j["highPowerOnCharger"] = *m.highPowerOnCharger;
    putAuthorization(j, m.authorization);
    return dump(j);
}
QByteArray encode(const LidRequest& m) {
    Json j{{"on", m.on}, {"origin", rawValue(m.origin).toStdString()}};
    putAuthorization(j, m.authorization);
    return dump(j);
}
QByteArray encode(const PolicyRequest& m) {
    Json j{{"policy", m.policy.toJson()}};
    putAuthorization(j, m.authorization);
    return dump(j);
}
QByteArray encode(const AdminRequest& m) {
    Json j = Json::object();
    putAuthorization(j, m.authorization);
    return dump(j);
}
QByteArray encode(const HelperReply& m) {
    Json j{{"ok", m.ok}};
    if (m.error) j["error"] = rawValue(*m.error).toStdString();
    if (m.right) j["right"] = rawValue(*m.right).toStdString();
    if (m.hello)
        j["hello"] = Json{{"protocolVersion", m.hello->protocolVersion},
                          {"helperBuild", m.hello->helperBuild.toStdString()},
                          {"isOutdated", m.hello->isOutdated}};
    if (m.status) j["status"] = m.status->toJson();
    return dump(j);
}

Result<HelloRequest, HelperError> decodeHelloRequest(const QByteArray& data) {
    return readStrictly<HelloRequest>(data, [&]() -> Result<HelloRequest, HelperError> {
        const Json j = parseStrict(data, {"protocolVersion", "appBuild"});
        const Json& v = required(j, "protocolVersion");
        const Json& b = required(j, "appBuild");
        if (!v.is_number_integer() || !b.is_string()) throw Malformed{};
        return HelloRequest{v.get<std::int64_t>(), QString::fromStdString(b.get<std::string>())};
    });
}

Result<ApplyRequest, HelperError> decodeApplyRequest(const QByteArray& data) {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> nested{{"config", configKeys()}};
    return readStrictly<ApplyRequest>(data, [&]() -> Result<ApplyRequest, HelperError> {
        const Json j = parseStrict(data, {"config", "origin", "authorization"}, nested);
        const auto config = ChargeConfig::fromJson(required(j, "config"));
        if (!config) throw Malformed{};
        ApplyRequest r{*config, origin(j), authorization(j)};
        if (!r.config.isValid() || !authorizationFits(r.authorization)) return fail(HelperError::invalidValue);
        return r;
    });
}

Result<PowerModesRequest, HelperError> decodePowerModesRequest(const QByteArray& data) {
    return readStrictly<PowerModesRequest>(data, [&]() -> Result<PowerModesRequest, HelperError> {
        const Json j = parseStrict(data, {"lowPowerOnBattery", "lowPowerOnCharger", "highPowerOnCharger", "origin", "authorization"});
        PowerModesRequest r{optionalBool(j, "lowPowerOnBattery"), optionalBool(j, "lowPowerOnCharger"),
                            optionalBool(j, "highPowerOnCharger"), origin(j), authorization(j)};
        if (!authorizationFits(r.authorization)) return fail(HelperError::invalidValue);
        return r;
    });
}

Result<LidRequest, HelperError> decodeLidRequest(const QByteArray& data) {
    return readStrictly<LidRequest>(data, [&]() -> Result<LidRequest, HelperError> {
        const Json j = parseStrict(data, {"on", "origin", "authorization"});
        LidRequest r{boolean(j, "on"), origin(j), authorization(j)};
        if (!authorizationFits(r.authorization)) return fail(HelperError::invalidValue);
        return r;
    });
}

Result<PolicyRequest, HelperError> decodePolicyRequest(const QByteArray& data) {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> nested{{"policy", {"allowed"}}};
    return readStrictly<PolicyRequest>(data, [&]() -> Result<PolicyRequest, HelperError> {
        const Json j = parseStrict(data, {"policy", "authorization"}, nested);
        const auto policy = AutomationPolicy::fromJson(required(j, "policy"));
        if (!policy) throw Malformed{};
        PolicyRequest r{*policy, authorization(j)};
        if (!r.policy.isWithinCeilings() || !authorizationFits(r.authorization)) return fail(HelperError::invalidValue);
        return r;
    });
}

Result<AdminRequest, HelperError> decodeAdminRequest(const QByteArray& data) {
    return readStrictly<AdminRequest>(data, [&]() -> Result<AdminRequest, HelperError> {
        const Json j = parseStrict(data, {"authorization"});
        AdminRequest r{authorization(j)};
        if (!authorizationFits(r.authorization)) return fail(HelperError::invalidValue);
        return r;
    });
}

std::optional<HelperReply> decodeHelperReply(const QByteArray& data) {
    const Json j = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        HelperReply r;
        r.ok = boolean(j, "ok");
        if (const auto it = j.find("error"); it != j.end() && !it->is_null()) {
            r.error = helperErrorFromRaw(QString::fromStdString(it->get<std::string>()));
            if (!r.error) return std::nullopt;
        }
        if (const auto it = j.find("right"); it != j.end() && !it->is_null()) {
            r.right = chargeRightFromRaw(QString::fromStdString(it->get<std::string>()));
            if (!r.right) return std::nullopt;
        }
        if (const auto it = j.find("hello"); it != j.end() && !it->is_null()) {
            const Json& v = required(*it, "protocolVersion");
            const Json& b = required(*it, "helperBuild");
            if (!v.is_number_integer() || !b.is_string()) return std::nullopt;
            r.hello = HelloReply{v.get<std::int64_t>(), QString::fromStdString(b.get<std::string>()), boolean(*it, "isOutdated")};
        }
        if (const auto it = j.find("status"); it != j.end() && !it->is_null()) {
            r.status = HelperStatus::fromJson(*it);
            if (!r.status) return std::nullopt;
        }
        return r;
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace vantrel
