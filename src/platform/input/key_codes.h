#pragma once

#include <cstdint>

// Key codes, modifier flags and event types keep the values the Mac uses, so
// stored shortcuts and recorded events mean the same thing on every machine.
namespace vantrel {

namespace modifier {
inline constexpr std::uint64_t kCapsLock = 0x10000;
inline constexpr std::uint64_t kShift = 0x20000;
inline constexpr std::uint64_t kControl = 0x40000;
inline constexpr std::uint64_t kOption = 0x80000;
inline constexpr std::uint64_t kCommand = 0x100000;
inline constexpr std::uint64_t kNumericPad = 0x200000;
inline constexpr std::uint64_t kFunction = 0x800000;
// Shift, control, option and command.
inline constexpr std::uint64_t kShortcutMask = 0x1E0000;
} // namespace modifier

// The hot-key service's modifier encoding.
namespace carbon {
inline constexpr std::uint32_t kCommand = 0x100;
inline constexpr std::uint32_t kShift = 0x200;
inline constexpr std::uint32_t kCapsLock = 0x400;
inline constexpr std::uint32_t kOption = 0x800;
inline constexpr std::uint32_t kControl = 0x1000;
inline constexpr std::uint32_t kMask = 0x1F00;

inline std::uint32_t fromFlags(std::uint64_t flags) {
    std::uint32_t out = 0;
    if (flags & modifier::kCommand) out |= kCommand;
    if (flags & modifier::kShift) out |= kShift;
    if (flags & modifier::kOption) out |= kOption;
    if (flags & modifier::kControl) out |= kControl;
    return out;
}
} // namespace carbon

namespace keycode {
inline constexpr std::uint16_t kA = 0;
inline constexpr std::uint16_t kS = 1;
inline constexpr std::uint16_t kD = 2;
inline constexpr std::uint16_t kF = 3;
inline constexpr std::uint16_t kH = 4;
inline constexpr std::uint16_t kG = 5;
inline constexpr std::uint16_t kZ = 6;
inline constexpr std::uint16_t kX = 7;
inline constexpr std::uint16_t kC = 8;
inline constexpr std::uint16_t kV = 9;
inline constexpr std::uint16_t kIsoSection = 10;
inline constexpr std::uint16_t kB = 11;
inline constexpr std::uint16_t kQ = 12;
inline constexpr std::uint16_t kW = 13;
inline constexpr std::uint16_t kE = 14;
inline constexpr std::uint16_t kR = 15;
inline constexpr std::uint16_t kY = 16;
inline constexpr std::uint16_t kT = 17;
inline constexpr std::uint16_t k1 = 18;
inline constexpr std::uint16_t k2 = 19;
inline constexpr std::uint16_t k3 = 20;
inline constexpr std::uint16_t k4 = 21;
inline constexpr std::uint16_t k6 = 22;
inline constexpr std::uint16_t k5 = 23;
inline constexpr std::uint16_t kEqual = 24;
inline constexpr std::uint16_t k9 = 25;
inline constexpr std::uint16_t k7 = 26;
inline constexpr std::uint16_t kMinus = 27;
inline constexpr std::uint16_t k8 = 28;
inline constexpr std::uint16_t k0 = 29;
inline constexpr std::uint16_t kRightBracket = 30;
inline constexpr std::uint16_t kO = 31;
inline constexpr std::uint16_t kU = 32;
inline constexpr std::uint16_t kLeftBracket = 33;
inline constexpr std::uint16_t kI = 34;
inline constexpr std::uint16_t kP = 35;
inline constexpr std::uint16_t kReturn = 36;
inline constexpr std::uint16_t kL = 37;
inline constexpr std::uint16_t kJ = 38;
inline constexpr std::uint16_t kQuote = 39;
inline constexpr std::uint16_t kK = 40;
inline constexpr std::uint16_t kSemicolon = 41;
inline constexpr std::uint16_t kBackslash = 42;
inline constexpr std::uint16_t kComma = 43;
inline constexpr std::uint16_t kSlash = 44;
inline constexpr std::uint16_t kN = 45;
inline constexpr std::uint16_t kM = 46;
inline constexpr std::uint16_t kPeriod = 47;
inline constexpr std::uint16_t kTab = 48;
inline constexpr std::uint16_t kSpace = 49;
inline constexpr std::uint16_t kGrave = 50;
inline constexpr std::uint16_t kDelete = 51;
inline constexpr std::uint16_t kEscape = 53;
inline constexpr std::uint16_t kRightCommand = 54;
inline constexpr std::uint16_t kCommand = 55;
inline constexpr std::uint16_t kShift = 56;
inline constexpr std::uint16_t kCapsLock = 57;
inline constexpr std::uint16_t kOption = 58;
inline constexpr std::uint16_t kControl = 59;
inline constexpr std::uint16_t kRightShift = 60;
inline constexpr std::uint16_t kRightOption = 61;
inline constexpr std::uint16_t kRightControl = 62;
inline constexpr std::uint16_t kFunction = 63;
inline constexpr std::uint16_t kF17 = 64;
inline constexpr std::uint16_t kKeypadEnter = 76;
inline constexpr std::uint16_t kF18 = 79;
inline constexpr std::uint16_t kF19 = 80;
inline constexpr std::uint16_t kF20 = 90;
inline constexpr std::uint16_t kF5 = 96;
inline constexpr std::uint16_t kF6 = 97;
inline constexpr std::uint16_t kF7 = 98;
inline constexpr std::uint16_t kF3 = 99;
inline constexpr std::uint16_t kF8 = 100;
inline constexpr std::uint16_t kF9 = 101;
inline constexpr std::uint16_t kF11 = 103;
inline constexpr std::uint16_t kF13 = 105;
inline constexpr std::uint16_t kF16 = 106;
inline constexpr std::uint16_t kF14 = 107;
inline constexpr std::uint16_t kF10 = 109;
inline constexpr std::uint16_t kF12 = 111;
inline constexpr std::uint16_t kF15 = 113;
inline constexpr std::uint16_t kHome = 115;
inline constexpr std::uint16_t kPageUp = 116;
inline constexpr std::uint16_t kForwardDelete = 117;
inline constexpr std::uint16_t kF4 = 118;
inline constexpr std::uint16_t kEnd = 119;
inline constexpr std::uint16_t kF2 = 120;
inline constexpr std::uint16_t kPageDown = 121;
inline constexpr std::uint16_t kF1 = 122;
inline constexpr std::uint16_t kLeftArrow = 123;
inline constexpr std::uint16_t kRightArrow = 124;
inline constexpr std::uint16_t kDownArrow = 125;
inline constexpr std::uint16_t kUpArrow = 126;
inline constexpr std::uint16_t kBrightnessUp = 144;
inline constexpr std::uint16_t kBrightnessDown = 145;
} // namespace keycode

// Event types as the event taps see them.
enum class EventType : std::uint32_t {
    Null = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    SystemDefined = 14,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    TapDisabledByTimeout = 0xFFFFFFFE,
    TapDisabledByUserInput = 0xFFFFFFFF,
};

using EventMask = std::uint64_t;

inline constexpr EventMask eventMaskBit(EventType type) {
    return static_cast<std::uint32_t>(type) < 64 ? (EventMask(1) << static_cast<std::uint32_t>(type)) : 0;
}

// System-defined events of this subtype carry the media keys.
inline constexpr std::int16_t kAuxControlButtonsSubtype = 8;

namespace mediakey {
inline constexpr int kSoundUp = 0;
inline constexpr int kSoundDown = 1;
inline constexpr int kBrightnessUp = 2;
inline constexpr int kBrightnessDown = 3;
inline constexpr int kMute = 7;
inline constexpr int kPlay = 16;
inline constexpr int kNext = 17;
inline constexpr int kPrevious = 18;
inline constexpr int kIlluminationUp = 21;
inline constexpr int kIlluminationDown = 22;
inline constexpr int kStateDown = 0x0A;
inline constexpr int kStateUp = 0x0B;
} // namespace mediakey

} // namespace vantrel
