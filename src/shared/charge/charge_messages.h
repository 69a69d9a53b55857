#pragma once

// The requests and the one reply that pass between the app and the helper,
// with the helper's strict reading of a request.

#include "kit/base/result.h"
#include "shared/charge/charge_model.h"

#include <QByteArray>
#include <optional>

namespace vantrel {

inline constexpr std::int64_t kChargeProtocolVersion = 4;
inline constexpr int kChargeRequestLimit = 4096;

// The nine calls, numbered as they travel in a request frame.
enum class HelperMethod : std::uint8_t {
    hello = 1, status, apply, setPowerModes, setLidAwake, setPolicy, allowDowngrade, prepareForRemoval, restartForUpdate
};

struct HelloRequest {
    std::int64_t protocolVersion = kChargeProtocolVersion;
    QString appBuild;
    bool operator==(const HelloRequest&) const = default;
};
struct HelloReply {
    std::int64_t protocolVersion = kChargeProtocolVersion;
    QString helperBuild;
    bool isOutdated = false;
    bool operator==(const HelloReply&) const = default;
};
struct ApplyRequest {
    ChargeConfig config;
    ChargeOrigin origin = ChargeOrigin::interactive;
    std::optional<QByteArray> authorization;
    bool operator==(const ApplyRequest&) const = default;
};
struct PowerModesRequest {
    std::optional<bool> lowPowerOnBattery;
    std::optional<bool> lowPowerOnCharger;
    std::optional<bool> highPowerOnCharger;
    ChargeOrigin origin = ChargeOrigin::interactive;
    std::optional<QByteArray> authorization;
    bool operator==(const PowerModesRequest&) const = default;
};
struct LidRequest {
    bool on = false;
    ChargeOrigin origin = ChargeOrigin::interactive;
    std::optional<QByteArray> authorization;
    bool operator==(const LidRequest&) const = default;
};
struct PolicyRequest {
    AutomationPolicy policy;
    std::optional<QByteArray> authorization;
    bool operator==(const PolicyRequest&) const = default;
};
struct AdminRequest {
    std::optional<QByteArray> authorization;
    bool operator==(const AdminRequest&) const = default;
};

struct HelperReply {
    bool ok = false;
    std::optional<HelperError> error;
    std::optional<ChargeRight> right;
    std::optional<HelloReply> hello;
    std::optional<HelperStatus> status;
    bool operator==(const HelperReply&) const = default;

    static HelperReply success() { return {true, {}, {}, {}, {}}; }
    static HelperReply refusal(HelperError e) { return {false, e, {}, {}, {}}; }
};

// Compact JSON of each message.
QByteArray encode(const HelloRequest& m);
QByteArray encode(const ApplyRequest& m);
QByteArray encode(const PowerModesRequest& m);
QByteArray encode(const LidRequest& m);
QByteArray encode(const PolicyRequest& m);
QByteArray encode(const AdminRequest& m);
QByteArray encode(const HelperReply& m);

// Strict reading: over 4,096 bytes → tooLarge; not an object, an unknown key,
// a missing or mistyped field, an unknown name or bad base64 → malformed.
// Then the message's own checks (authorization of 32 bytes, the config's
// ranges, the policy's ceilings) → invalidValue. The hello's build text and
// version are the handler's to judge, in its own order.
Result<HelloRequest, HelperError> decodeHelloRequest(const QByteArray& data);
Result<ApplyRequest, HelperError> decodeApplyRequest(const QByteArray& data);
Result<PowerModesRequest, HelperError> decodePowerModesRequest(const QByteArray& data);
Result<LidRequest, HelperError> decodeLidRequest(const QByteArray& data);
Result<PolicyRequest, HelperError> decodePolicyRequest(const QByteArray& data);
Result<AdminRequest, HelperError> decodeAdminRequest(const QByteArray& data);
// Tolerates nothing the encoder would not write; none when it doesn't decode.
std::optional<HelperReply> decodeHelperReply(const QByteArray& data);

// One to nine ASCII digits; its value, else none.
std::optional<std::int64_t> buildNumber(const QString& text);

} // namespace vantrel
