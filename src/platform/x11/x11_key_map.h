#pragma once

#include <cstdint>
#include <optional>

namespace vantrel::x11keys {

// Key codes name key positions, as the Mac's do; the X server's key codes
// are the kernel's input codes plus 8 on every evdev keyboard.
std::optional<std::uint8_t> fromMac(std::uint16_t macKeyCode);
std::optional<std::uint16_t> toMac(std::uint8_t x11KeyCode);

} // namespace vantrel::x11keys
