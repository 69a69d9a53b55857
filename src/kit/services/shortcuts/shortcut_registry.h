#pragma once

#include "kit/services/shortcuts/key_combo.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class HotKeyService;

// A shortcut with the name it is shown under in clash messages.
struct LabelledCombo {
    QString label;
    std::optional<KeyCombo> combo;
};

// The app's shortcut owners and the checks every recorded or stored shortcut
// goes through. One per process, filled at start-up; main thread only.
class ShortcutRegistry {
public:
    using OwnerProvider = std::function<std::optional<KeyCombo>()>;
    using GroupProvider = std::function<std::vector<LabelledCombo>()>;

    explicit ShortcutRegistry(HotKeyService& service);

    // Features with one shortcut.
    void addOwner(const QString& name, OwnerProvider provider);
    // Features with several shortcuts, each with its own label.
    void addGroupOwner(const QString& name, GroupProvider provider);
    // Owners left out of the single-shortcut list (the held-back tools).
    void setHiddenOwners(QSet<QString> names);
    const QSet<QString>& hiddenOwners() const { return m_hidden; }

    // True when the combination is one of the enabled macOS shortcuts.
    bool isUsedByMacOS(std::uint32_t keyCode, std::uint64_t modifiers) const;

    // Nothing when the candidate may be used; otherwise the refusal shown.
    // `others` are the caller's sibling shortcuts; `excluding` names the
    // caller so its own registered shortcut is not a clash.
    std::optional<QString> problem(const KeyCombo& candidate, const std::vector<LabelledCombo>& others = {},
                                   const std::optional<QString>& excluding = std::nullopt) const;

    // Every owner's shortcuts, labelled: the single owners (hidden ones left
    // out), then the group owners other than `excludingGroup`, in the order
    // they were added.
    std::vector<LabelledCombo> labelledShortcuts(const std::optional<QString>& excludingGroup = std::nullopt) const;

private:
    struct Owner {
        QString name;
        OwnerProvider provider;
    };
    struct GroupOwner {
        QString name;
        GroupProvider provider;
    };
    HotKeyService& m_service;
    std::vector<Owner> m_owners;
    std::vector<GroupOwner> m_groupOwners;
    QSet<QString> m_hidden;
};

} // namespace vantrel
