#pragma once

// The Setups section's second and third groups: the saved speaker groups with
// their state and editor, and the two device priority lists.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vantrel {

class SpeakerGroupEditor;

// What a speaker group's row shows.
struct SpeakerGroupRowModel {
    enum class Status : std::uint8_t { none, use, inUse, needsTwo };
    QString title;
    QString detail; // the members' names joined by " + "
    Status status = Status::none;
    bool operator==(const SpeakerGroupRowModel&) const = default;
};
SpeakerGroupRowModel speakerGroupRow(const AudioSwitcherStore& store, const SpeakerGroup& group);

class SpeakerGroupsGroup : public QWidget {
    Q_OBJECT
public:
    explicit SpeakerGroupsGroup(AudioSwitcherStore& store, QWidget* parent = nullptr);
    // "New Group…": a fresh group named "Speakers" with no members, stored only by the editor.
    void newGroup();
    void editGroup(const SpeakerGroup& group);
    // The open editor sheet, if any.
    SpeakerGroupEditor* editor() const;

private:
    void rebuild();
    QPointer<AudioSwitcherStore> m_store;
    QVBoxLayout* m_layout;
    QByteArray m_shown;
    QPointer<SpeakerGroupEditor> m_editor;
};

// One entry of a priority list as its row shows it.
struct PriorityRowModel {
    QString uid;
    QString position; // from "1"
    QString name;
    bool connected = false;
    bool showsNotConnected = false; // only once the devices have been read
    bool canMoveUp = false;
    bool canMoveDown = false;
    QString moveUpLabel, moveDownLabel, removeLabel;
    bool operator==(const PriorityRowModel&) const = default;
};
std::vector<PriorityRowModel> priorityRows(const AudioSwitcherStore& store, AudioRoute route);
// The "Add" menu: devices that can serve the route and aren't listed, in snapshot order.
std::vector<AudioDeviceInfo> priorityAddable(const AudioSwitcherStore& store, AudioRoute route);

class DevicePriorityGroup : public QWidget {
    Q_OBJECT
public:
    explicit DevicePriorityGroup(AudioSwitcherStore& store, QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* listPanel(AudioRoute route, const QString& title);
    QPointer<AudioSwitcherStore> m_store;
    QVBoxLayout* m_layout;
    QByteArray m_shown;
};

// The Setups section: sound setups, speaker groups and device priority, one after the other.
class SoundSetupsGroup;
class AudioSetupsSection : public QWidget {
    Q_OBJECT
public:
    explicit AudioSetupsSection(AudioSwitcherStore& store, QWidget* parent = nullptr);
    SoundSetupsGroup* setups() const { return m_setups; }
    SpeakerGroupsGroup* speakerGroups() const { return m_groups; }
    DevicePriorityGroup* priority() const { return m_priority; }

private:
    SoundSetupsGroup* m_setups;
    SpeakerGroupsGroup* m_groups;
    DevicePriorityGroup* m_priority;
};

} // namespace vantrel
