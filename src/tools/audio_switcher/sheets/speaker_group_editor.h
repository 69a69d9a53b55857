#pragma once

// The sheet that names a speaker group and picks its outputs. It edits a
// copy; only Save hands the copy to the store.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QVBoxLayout;

namespace vantrel {

class KitButton;
class ToggleSwitch;

// The outputs offered: present outputs in snapshot order, none of the app's own devices.
std::vector<AudioDeviceInfo> speakerGroupCandidates(const AudioSwitcherStore& store);
// On appends the output at the end (its order is the clock order); off removes every entry with its uid.
void setGroupMember(SpeakerGroup& group, const AudioDeviceInfo& device, bool on);
// A name with more than spaces and tabs, and at least two members (connected or not).
bool canSaveSpeakerGroup(const SpeakerGroup& group);

class SpeakerGroupEditor : public QDialog {
    Q_OBJECT
public:
    SpeakerGroupEditor(AudioSwitcherStore& store, const SpeakerGroup& group, QWidget* parent = nullptr);

    const SpeakerGroup& group() const { return m_group; }
    QLineEdit* nameField() const { return m_name; }
    KitButton* saveButton() const { return m_save; }
    KitButton* cancelButton() const { return m_cancel; }
    // The switch of a listed output, or none.
    ToggleSwitch* memberSwitch(const QString& uid) const;
    void setMember(const QString& uid, bool on);
    void save();

private:
    void rebuildOutputs();
    void refresh();

    QPointer<AudioSwitcherStore> m_store;
    SpeakerGroup m_group;
    QLineEdit* m_name;
    QVBoxLayout* m_outputs;
    std::vector<QString> m_listed;
    KitButton* m_save;
    KitButton* m_cancel;
};

} // namespace vantrel
