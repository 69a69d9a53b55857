#pragma once

#include "tools/audio_switcher/audio_switcher.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

// Stored names of the value types ("output", "builtIn" …).
QString audioRouteName(AudioRoute route);
std::optional<AudioRoute> audioRouteFromName(std::string_view name);
QString audioDirectionName(AudioDirection direction);
std::optional<AudioDirection> audioDirectionFromName(std::string_view name);
QString audioTransportName(AudioTransport transport);
std::optional<AudioTransport> audioTransportFromName(std::string_view name);

// The transport of a device from the hardware's transport code; unknown codes (and 0) give `unknown`.
AudioTransport audioTransport(std::uint32_t transportType);
QString displayName(AudioTransport transport);
QString symbolName(AudioTransport transport, bool isInput);
bool isWireless(AudioTransport transport);
int sortGroup(AudioTransport transport);

// The default-device selector of a route on the system object.
std::uint32_t defaultDeviceSelector(AudioRoute route);

// The outcome of one default-device switch.
struct RouteResult {
    enum class Kind : std::uint8_t {
        rejected,
        disconnected,
        timedOut,
        confirmed,
        alreadyActive,
        superseded,
        unavailable,
        unusable,
        notSettable
    };
    Kind kind = Kind::confirmed;
    std::int32_t status = 0; // rejected
    std::optional<QString> actualUID; // disconnected, timedOut

    static RouteResult rejected(std::int32_t status) { return {Kind::rejected, status, std::nullopt}; }
    static RouteResult disconnected(std::optional<QString> actual) { return {Kind::disconnected, 0, std::move(actual)}; }
    static RouteResult timedOut(std::optional<QString> actual) { return {Kind::timedOut, 0, std::move(actual)}; }
    static RouteResult of(Kind kind) { return {kind, 0, std::nullopt}; }

    // Counted as success by every caller.
    bool isSuccess() const { return kind == Kind::confirmed || kind == Kind::alreadyActive; }
    // One sentence about the switch to the device shown as `name`.
    QString message(const QString& name) const;
    bool operator==(const RouteResult&) const = default;
};

} // namespace vantrel
