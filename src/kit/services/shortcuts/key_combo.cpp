#include "kit/services/shortcuts/key_combo.h"

#include "kit/base/json.h"
#include "platform/input/key_codes.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <map>

namespace vantrel {

namespace {

const std::map<std::uint32_t, QString>& keyNames() {
    static const std::map<std::uint32_t, QString> names = {
        {keycode::kF1, "F1"},          {keycode::kF2, "F2"},          {keycode::kF3, "F3"},
        {keycode::kF4, "F4"},          {keycode::kF5, "F5"},          {keycode::kF6, "F6"},
        {keycode::kF7, "F7"},          {keycode::kF8, "F8"},          {keycode::kF9, "F9"},
        {keycode::kF10, "F10"},        {keycode::kF11, "F11"},        {keycode::kF12, "F12"},
        {keycode::kSpace, "Space"},    {keycode::kTab, "Tab"},        {keycode::kLeftArrow, QStringLiteral("←")},
        {keycode::kRightArrow, QStringLiteral("→")}, {keycode::kDownArrow, QStringLiteral("↓")}, {keycode::kUpArrow, QStringLiteral("↑")},
        {keycode::kReturn, QStringLiteral("↩")},   {keycode::kDelete, QStringLiteral("⌫")},  {keycode::kEscape, QStringLiteral("⎋")},
    };
    return names;
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

// A JSON number that is a whole, non-negative value fitting T.
template <class T>
T requireUnsigned(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) throw nlohmann::json::out_of_range::create(403, std::string("missing ") + key, &j);
    const bool negative = it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() < 0;
    if (!it->is_number_integer() || negative)
        throw nlohmann::json::type_error::create(302, std::string("bad ") + key, &j);
    const auto value = it->get<std::uint64_t>();
    if (value > std::uint64_t(std::numeric_limits<T>::max()))
        throw nlohmann::json::type_error::create(302, std::string("bad ") + key, &j);
    return T(value);
}

} // namespace

QString KeyCombo::displayString() const {
    QString out;
    if (modifiers & modifier::kControl) out += QChar(0x2303);
    if (modifiers & modifier::kOption) out += QChar(0x2325);
    if (modifiers & modifier::kShift) out += QChar(0x21E7);
    if (modifiers & modifier::kCommand) out += QChar(0x2318);
    return out + key;
}

std::optional<QString> KeyCombo::keyEquivalent() const {
    switch (keyCode) {
    case keycode::kReturn: return QStringLiteral("\r");
    case keycode::kTab: return QStringLiteral("\t");
    case keycode::kSpace: return QStringLiteral(" ");
    case keycode::kDelete: return QString(QChar(0x08));
    case keycode::kUpArrow: return QString(QChar(0xF700));
    case keycode::kDownArrow: return QString(QChar(0xF701));
    case keycode::kLeftArrow: return QString(QChar(0xF702));
    case keycode::kRightArrow: return QString(QChar(0xF703));
    default: break;
    }
    if (key.size() == 1) return key.toLower();
    return std::nullopt;
}

std::uint32_t KeyCombo::carbonModifiers() const { return carbon::fromFlags(modifiers); }

std::optional<QString> KeyCombo::keyName(std::uint32_t code) {
    const auto& names = keyNames();
    auto it = names.find(code);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::optional<KeyCombo> KeyCombo::fromKeyDown(std::uint32_t code, std::uint64_t flags,
                                              const std::optional<QString>& charactersIgnoringModifiers) {
    if (!(flags & (modifier::kControl | modifier::kOption | modifier::kCommand))) return std::nullopt;
    QString label;
    if (auto name = keyName(code)) label = *name;
    else if (charactersIgnoringModifiers) label = charactersIgnoringModifiers->toUpper();
    if (label.isEmpty()) return std::nullopt;
    for (QChar c : label)
        if (isLineBreak(c)) return std::nullopt;
    return KeyCombo{code, flags & modifier::kShortcutMask, label};
}

std::optional<QString> KeyCombo::typingProblem() const {
    static const std::uint32_t special[] = {
        keycode::kF1, keycode::kF2, keycode::kF3, keycode::kF4, keycode::kF5, keycode::kF6, keycode::kF7,
        keycode::kF8, keycode::kF9, keycode::kF10, keycode::kF11, keycode::kF12, keycode::kSpace, keycode::kTab,
        keycode::kReturn, keycode::kDelete, keycode::kForwardDelete, keycode::kEscape, keycode::kLeftArrow,
        keycode::kRightArrow, keycode::kDownArrow, keycode::kUpArrow,
    };
    static const std::uint32_t digits[] = {
        keycode::k0, keycode::k1, keycode::k2, keycode::k3, keycode::k4,
        keycode::k5, keycode::k6, keycode::k7, keycode::k8, keycode::k9,
    };
    const bool isSpecial = std::find(std::begin(special), std::end(special), keyCode) != std::end(special);
    const bool isDigit = std::find(std::begin(digits), std::end(digits), keyCode) != std::end(digits);
    const bool isLetter = !isSpecial && !isDigit;
    const std::uint64_t mods = modifiers & modifier::kShortcutMask;
    const auto only = [mods](std::uint64_t set) { return mods == set; };
    const QString shown = displayString();
    const auto says = [&shown](const QString& sentence) { return std::optional<QString>(QString(shown + sentence)); };

    if (keyCode == keycode::kTab) {
        if (only(modifier::kCommand) || only(modifier::kShift | modifier::kCommand))
            return says(QStringLiteral(" switches between apps in macOS. Try a different one."));
        return std::nullopt;
    }
    if (only(modifier::kControl) && isLetter)
        return says(QStringLiteral(" moves the cursor in text fields. Add ⌥ or ⌘ to it."));
    if ((only(modifier::kOption) || only(modifier::kShift | modifier::kOption)) &&
        (isLetter || isDigit || keyCode == keycode::kSpace))
        return says(QStringLiteral(" types a character, so you couldn't type it any more. Add ⌘ or ⌃ to it."));
    if (only(modifier::kCommand) && (isLetter || isDigit))
        return says(QStringLiteral(" is used inside apps (most use ⌘ with a letter or number). Add ⌃ or ⌥ to it."));
    if (only(modifier::kShift | modifier::kCommand) && isLetter)
        return says(QStringLiteral(" is used inside apps (many use ⇧⌘ with a letter). Add ⌃ or ⌥ to it."));
    return std::nullopt;
}

void to_json(nlohmann::json& j, const KeyCombo& combo) {
    j = nlohmann::json{{"keyCode", combo.keyCode}, {"modifiers", combo.modifiers}, {"key", combo.key}};
}

void from_json(const nlohmann::json& j, KeyCombo& combo) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a key combination is an object", &j);
    KeyCombo out;
    out.keyCode = requireUnsigned<std::uint32_t>(j, "keyCode");
    out.modifiers = requireUnsigned<std::uint64_t>(j, "modifiers");
    out.key = j.at("key").get<QString>();
    combo = std::move(out);
}

std::size_t qHash(const KeyCombo& combo, std::size_t seed) {
    return qHashMulti(seed, combo.keyCode, quint64(combo.modifiers), combo.key);
}

} // namespace vantrel
