#include "kit/services/shortcuts/key_texts.h"

#include "kit/services/input/key_combo_label.h"

#include <QHash>

namespace vantrel::keytext {

namespace {
constexpr std::uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000;

const QHash<QString, QString>& spokenNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("↩"), QStringLiteral("Return")},      {QStringLiteral("⇥"), QStringLiteral("Tab")},
        {QStringLiteral("⌫"), QStringLiteral("Delete")},      {QStringLiteral("⌦"), QStringLiteral("Forward Delete")},
        {QStringLiteral("⎋"), QStringLiteral("Escape")},      {QStringLiteral("←"), QStringLiteral("Left Arrow")},
        {QStringLiteral("→"), QStringLiteral("Right Arrow")}, {QStringLiteral("↑"), QStringLiteral("Up Arrow")},
        {QStringLiteral("↓"), QStringLiteral("Down Arrow")},  {QStringLiteral("↖"), QStringLiteral("Home")},
        {QStringLiteral("↘"), QStringLiteral("End")},         {QStringLiteral("⇞"), QStringLiteral("Page Up")},
        {QStringLiteral("⇟"), QStringLiteral("Page Down")},
    };
    return names;
}
} // namespace

QString modifierSymbols(std::uint64_t m) {
    QString out;
    if (m & kControl) out += QStringLiteral("⌃");
    if (m & kOption) out += QStringLiteral("⌥");
    if (m & kShift) out += QStringLiteral("⇧");
    if (m & kCommand) out += QStringLiteral("⌘");
    return out;
}

QString keyName(const KeyCombo& combo, const KeyboardLayouts* layouts) {
    const QString label = keyComboLabel(layouts, std::uint16_t(combo.keyCode), 0);
    if (label == QLatin1String("?")) return combo.key;
    return label.size() == 1 ? label.toUpper() : label;
}

QString compactText(const KeyCombo& combo, const KeyboardLayouts* layouts) {
    return modifierSymbols(combo.modifiers) + keyName(combo, layouts);
}

QStringList capLabels(const KeyCombo& combo, const KeyboardLayouts* layouts) {
    QStringList out;
    for (QChar c : modifierSymbols(combo.modifiers)) out << QString(c);
    out << keyName(combo, layouts);
    return out;
}

QString spokenText(const KeyCombo& combo, const KeyboardLayouts* layouts) {
    QStringList words;
    if (combo.modifiers & kControl) words << QStringLiteral("Control");
    if (combo.modifiers & kOption) words << QStringLiteral("Option");
    if (combo.modifiers & kShift) words << QStringLiteral("Shift");
    if (combo.modifiers & kCommand) words << QStringLiteral("Command");
    const QString key = keyName(combo, layouts);
    words << spokenNames().value(key, key);
    return words.join(QLatin1Char(' '));
}

} // namespace vantrel::keytext
