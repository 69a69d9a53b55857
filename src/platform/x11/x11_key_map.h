#pragma once

#include <cstdint>
#include <optional>

namespace vantrel::x11keys {

// Key codes name key positions, as the Mac's do. The kernel's input codes
// name the same positions; an X server with evdev keycodes adds 8 to them.
// The backends go through the connection, which matches keys by XKB name.
std::optional<std::uint8_t> fromMac(std::uint16_t macKeyCode);
std::optional<std::uint16_t> toMac(std::uint8_t x11KeyCode);
// The kernel input code of a Mac key code.
std::optional<std::uint16_t> inputCodeOfMac(std::uint16_t macKeyCode);

} // namespace vantrel::x11keys
