#pragma once

#include <QPointF>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

// The starting state of the simulated Mac's input devices, read from the
// scenario's "input" section.
struct SimInputState {
    // A combination that another app or the system holds as a hot key.
    struct HeldHotKey {
        std::uint32_t keyCode = 0;
        // Modifier flags as stored in shortcuts (⌘ 0x100000, ⇧ 0x20000, ⌥ 0x80000, ⌃ 0x40000).
        std::uint64_t modifiers = 0;
        QString holder;
    };
    // One of the macOS keyboard shortcuts.
    struct SymbolicHotKey {
        std::uint32_t keyCode = 0;
        std::uint64_t modifiers = 0;
        bool enabled = true;
        QString name;
    };

    std::vector<HeldHotKey> heldHotKeys;
    std::vector<SymbolicHotKey> symbolicHotKeys;
    // The system refuses to hand out its shortcut list.
    bool symbolicHotKeysUnavailable = false;
    QString inputSource = QStringLiteral("com.apple.keylayout.US");
    bool secureInput = false;
    bool inputMonitoring = true;
    bool accessibility = true;
    // "pointer": [x, y], global (origin top-left of the primary display); none: its centre.
    std::optional<QPointF> pointer;

    // Reads the section leniently: bad entries are dropped, bad fields keep their defaults.
    static SimInputState fromJson(const nlohmann::json& section);

    // The symbolic hot keys as the system lists them (hot-key modifier encoding).
    QVariantList symbolicHotKeyList() const;
};

} // namespace vantrel
