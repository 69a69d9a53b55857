#include "kit/services/input/key_caster.h"

#include "kit/base/main_loop.h"
#include "kit/services/input/key_combo_label.h"
#include "platform/input/key_codes.h"

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

constexpr std::array<std::int64_t, 10> kIgnoredKeyCodes{54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr std::array<std::int64_t, 34> kStandaloneKeyCodes{
    keycode::kReturn,     keycode::kKeypadEnter, keycode::kTab,      keycode::kDelete,    keycode::kForwardDelete,
    keycode::kEscape,     keycode::kLeftArrow,   keycode::kRightArrow, keycode::kDownArrow, keycode::kUpArrow,
    keycode::kHome,       keycode::kEnd,         keycode::kPageUp,   keycode::kPageDown,  keycode::kF1,
    keycode::kF2,         keycode::kF3,          keycode::kF4,       keycode::kF5,        keycode::kF6,
    keycode::kF7,         keycode::kF8,          keycode::kF9,       keycode::kF10,       keycode::kF11,
    keycode::kF12,        keycode::kF13,         keycode::kF14,      keycode::kF15,       keycode::kF16,
    keycode::kF17,        keycode::kF18,         keycode::kF19,      keycode::kF20,
};

template <std::size_t N>
bool contains(const std::array<std::int64_t, N>& set, std::int64_t code) {
    return std::find(set.begin(), set.end(), code) != set.end();
}

} // namespace

KeyCaster::KeyCaster(EventTaps& taps, MainLoop& loop, const KeyboardLayouts* layouts)
    : m_taps(taps), m_loop(loop), m_layouts(layouts), m_alive(std::make_shared<KeyCaster*>(this)) {}

KeyCaster::~KeyCaster() {
    *m_alive = nullptr;
    m_tap.reset();
}

bool KeyCaster::isIgnored(std::int64_t code) { return contains(kIgnoredKeyCodes, code); }
bool KeyCaster::isStandalone(std::int64_t code) { return contains(kStandaloneKeyCodes, code); }

KeystrokeTap& KeyCaster::tap() {
    if (!m_tap) {
        std::weak_ptr<KeyCaster*> alive = m_alive;
        MainLoop* loop = &m_loop;
        m_tap = std::make_unique<KeystrokeTap>(m_taps, [alive, loop](const InputEvent& event) {
            // On the tap thread: queue key presses in order, nothing more.
            if (event.kind != InputEvent::Kind::keyDown) return;
            const auto code = event.code;
            const auto modifiers = event.modifiers;
            const bool repeat = event.isRepeat;
            loop->post([alive, code, modifiers, repeat] {
                auto caster = alive.lock();
                if (caster && *caster) (*caster)->receive(code, modifiers, repeat);
            });
        });
    }
    return *m_tap;
}

void KeyCaster::stop() { tap().stop(); }

void KeyCaster::receive(std::int64_t code, std::uint64_t modifiers, bool isRepeat) {
    if (isRepeat || isIgnored(code)) return;
    const bool shortcutModifier = modifiers & (modifier::kControl | modifier::kOption | modifier::kCommand);
    if (filter == KeystrokeStyle::Filter::shortcuts && !shortcutModifier && !isStandalone(code)) return;
    const QString label = keyComboLabel(m_layouts, std::uint16_t(code), modifiers);
    if (onKey) onKey(label);
}

} // namespace vantrel
