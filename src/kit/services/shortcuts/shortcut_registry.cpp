#include "kit/services/shortcuts/shortcut_registry.h"

#include "platform/input/hot_key_service.h"
#include "platform/input/key_codes.h"

#include <QVariantMap>

namespace vantrel {

namespace {
// The id of the trial registration that checks whether another app holds a combination.
constexpr std::uint32_t kTrialSignature = fourCharCode("VNTK");
constexpr std::uint32_t kTrialID = 9999;

// A property-list number as an integer; nothing for any other type.
std::optional<qint64> number(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(value.toDouble());
    default:
        return std::nullopt;
    }
}
} // namespace

ShortcutRegistry::ShortcutRegistry(HotKeyService& service) : m_service(service) {}

void ShortcutRegistry::addOwner(const QString& name, OwnerProvider provider) {
    m_owners.push_back({name, std::move(provider)});
}

void ShortcutRegistry::addGroupOwner(const QString& name, GroupProvider provider) {
    m_groupOwners.push_back({name, std::move(provider)});
}

void ShortcutRegistry::setHiddenOwners(QSet<QString> names) { m_hidden = std::move(names); }

std::vector<LabelledCombo> ShortcutRegistry::labelledShortcuts(const std::optional<QString>& excludingGroup) const {
    std::vector<LabelledCombo> out;
    for (const auto& owner : m_owners)
        if (!m_hidden.contains(owner.name)) out.push_back({owner.name, owner.provider ? owner.provider() : std::nullopt});
    for (const auto& group : m_groupOwners) {
        if ((excludingGroup && group.name == *excludingGroup) || !group.provider) continue;
        for (auto& pair : group.provider()) out.push_back(std::move(pair));
    }
    return out;
}

bool ShortcutRegistry::isUsedByMacOS(std::uint32_t keyCode, std::uint64_t modifiers) const {
    const auto list = m_service.copySymbolicHotKeys();
    if (!list) return false;
    const std::uint32_t wanted = carbon::fromFlags(modifiers);
    for (const QVariant& item : *list) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap entry = item.toMap();
        const QVariant enabled = entry.value(QStringLiteral("kHISymbolicHotKeyEnabled"));
        const auto code = number(entry.value(QStringLiteral("kHISymbolicHotKeyCode")));
        const auto mods = number(entry.value(QStringLiteral("kHISymbolicHotKeyModifiers")));
        if (enabled.typeId() != QMetaType::Bool || !code || !mods) continue;
        if (enabled.toBool() && *code == qint64(keyCode) && (std::uint32_t(*mods) & carbon::kMask) == wanted)
            return true;
    }
    return false;
}

std::optional<QString> ShortcutRegistry::problem(const KeyCombo& candidate, const std::vector<LabelledCombo>& others,
                                                 const std::optional<QString>& excluding) const {
    std::vector<LabelledCombo> shortcuts = others;
    const auto labelledInOthers = [&others](const QString& name) {
        for (const auto& other : others)
            if (other.label == name) return true;
        return false;
    };
    for (const auto& owner : m_owners) {
        if ((excluding && owner.name == *excluding) || m_hidden.contains(owner.name) || labelledInOthers(owner.name))
            continue;
        shortcuts.push_back({owner.name, owner.provider ? owner.provider() : std::nullopt});
    }
    for (const auto& group : m_groupOwners) {
        if (excluding && group.name == *excluding) continue;
        if (!group.provider) continue;
        for (auto& pair : group.provider()) shortcuts.push_back(std::move(pair));
    }

    const QString shown = candidate.displayString();
    for (const auto& shortcut : shortcuts) {
        if (shortcut.combo && shortcut.combo->sameKeys(candidate))
            return QString(shown + QStringLiteral(" is already Vantrel's ") + shortcut.label +
                           QStringLiteral(" shortcut. Try a different one."));
    }
    if (auto typing = candidate.typingProblem()) return typing;
    if (isUsedByMacOS(candidate.keyCode, candidate.modifiers))
        return QString(shown + QStringLiteral(" is already used by macOS. Try a different one."));

    const auto trial = m_service.registerHotKey(candidate.keyCode, candidate.carbonModifiers(),
                                                HotKeyID{kTrialSignature, kTrialID});
    if (trial.ref) m_service.unregisterHotKey(*trial.ref);
    if (trial.status != 0)
        return QString(shown + QStringLiteral(" is already used by another app. Try a different one."));
    return std::nullopt;
}

} // namespace vantrel
