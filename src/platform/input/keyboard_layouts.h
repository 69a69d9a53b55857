#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

// The keyboard input sources: which layout is current and what its keys type.
class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;

    enum class KeyAction {
        Down,    // typing: dead keys start a composition and type nothing yet
        Display, // the key's own label: dead keys show their accent
    };

    // Modifier state bits for translate(): the hot-key encoding shifted down by 8.
    static constexpr std::uint32_t kShiftState = 0x02;
    static constexpr std::uint32_t kCapsLockState = 0x04;
    static constexpr std::uint32_t kOptionState = 0x08;

    virtual QString currentInputSourceID() const = 0;
    virtual QStringList inputSourceIDs() const = 0;
    // Makes another layout current; observers hear of it on the main loop.
    virtual bool selectInputSource(const QString& id) = 0;

    // Translates one key with the current layout. `deadKeyState` carries a
    // pending dead key between calls (start with 0). Nothing when there is no
    // layout data; an empty string when the key types nothing.
    virtual std::optional<QString> translate(std::uint16_t keyCode, KeyAction action, std::uint32_t modifierState,
                                             std::uint32_t& deadKeyState) const = 0;

    // Input-source-changed notifications, delivered on the main loop.
    virtual int addInputSourceObserver(std::function<void()> observer) = 0;
    virtual void removeInputSourceObserver(int token) = 0;
};

} // namespace vantrel
