#pragma once

#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

using HotKeyRef = std::uint64_t;

// Signature and number of a hot key, as registered and as reported back.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
};

// Packs a four-character code into the big-endian 32-bit value.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

struct HotKeyEvent {
    // 5 pressed, 6 released.
    std::uint32_t kind = 0;
    // Absent when the event carries no readable hot-key id.
    std::optional<HotKeyID> hotKeyID;
};

namespace hotkeystatus {
inline constexpr std::int32_t kNoError = 0;
// The combination is already held (by another app, the system or an earlier registration).
inline constexpr std::int32_t kExists = -9878;
inline constexpr std::int32_t kInvalid = -9879;
inline constexpr std::int32_t kParamErr = -50;
} // namespace hotkeystatus

inline constexpr std::uint32_t kHotKeyPressedKind = 5;
inline constexpr std::uint32_t kHotKeyReleasedKind = 6;

struct HotKeyRegistration {
    std::int32_t status = 0;
    std::optional<HotKeyRef> ref;
};

// The system's hot-key service and its table of symbolic (system) hot keys.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;

    // Installs the application's handler for hot-key pressed and released
    // events; it is called on the main thread. Returns a status.
    virtual std::int32_t installHandler(std::function<std::int32_t(const HotKeyEvent&)> handler) = 0;
    virtual HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyID id) = 0;
    virtual std::int32_t unregisterHotKey(HotKeyRef ref) = 0;

    // The macOS keyboard shortcuts: a list of dictionaries with
    // "kHISymbolicHotKeyCode", "kHISymbolicHotKeyModifiers" and
    // "kHISymbolicHotKeyEnabled"; nothing when the call fails.
    virtual std::optional<QVariantList> copySymbolicHotKeys() const = 0;
};

} // namespace vantrel
