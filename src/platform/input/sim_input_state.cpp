#include "platform/input/sim_input_state.h"

#include "kit/base/json.h"
#include "platform/input/key_codes.h"

#include <QVariantMap>

namespace vantrel {

SimInputState SimInputState::fromJson(const nlohmann::json& section) {
    SimInputState state;
    if (!section.is_object()) return state;
    if (auto it = section.find("heldHotKeys"); it != section.end() && it->is_array()) {
        for (const auto& entry : *it) {
            HeldHotKey held;
            if (!json::read(entry, "keyCode", held.keyCode)) continue;
            json::read(entry, "modifiers", held.modifiers);
            json::read(entry, "holder", held.holder);
            state.heldHotKeys.push_back(held);
        }
    }
    if (auto it = section.find("symbolicHotKeys"); it != section.end() && it->is_array()) {
        for (const auto& entry : *it) {
            SymbolicHotKey key;
            if (!json::read(entry, "keyCode", key.keyCode)) continue;
            json::read(entry, "modifiers", key.modifiers);
            json::read(entry, "enabled", key.enabled);
            json::read(entry, "name", key.name);
            state.symbolicHotKeys.push_back(key);
        }
    }
    json::read(section, "symbolicHotKeysUnavailable", state.symbolicHotKeysUnavailable);
    json::read(section, "inputSource", state.inputSource);
    json::read(section, "secureInput", state.secureInput);
    if (auto it = section.find("pointer"); it != section.end() && it->is_array() && it->size() == 2 &&
                                          (*it)[0].is_number() && (*it)[1].is_number())
        state.pointer = QPointF((*it)[0].get<double>(), (*it)[1].get<double>());
    json::read(section, "inputMonitoring", state.inputMonitoring);
    json::read(section, "accessibility", state.accessibility);
    return state;
}

QVariantList SimInputState::symbolicHotKeyList() const {
    QVariantList list;
    for (const auto& key : symbolicHotKeys) {
        QVariantMap entry;
        entry.insert(QStringLiteral("kHISymbolicHotKeyCode"), qint64(key.keyCode));
        entry.insert(QStringLiteral("kHISymbolicHotKeyModifiers"), qint64(carbon::fromFlags(key.modifiers)));
        entry.insert(QStringLiteral("kHISymbolicHotKeyEnabled"), key.enabled);
        list.append(entry);
    }
    return list;
}

} // namespace vantrel
