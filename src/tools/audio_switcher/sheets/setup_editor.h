#pragma once

// The sheet that makes or changes a sound setup. It edits a private copy;
// the store sees the setup only when the confirming button is pressed.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QDialog>
#include <QPointer>
#include <map>

class QComboBox;
class QLineEdit;

namespace vantrel {

class KitButton;
class ShortcutRecorder;
class TextLabel;
class ToggleSwitch;

// One entry of an editor picker; a divider has no title and no tag.
struct PickerEntry {
    QString title;
    QString tag;
    bool divider = false;
    bool operator==(const PickerEntry&) const = default;
};
inline const QString kLeaveUnchangedTag = QStringLiteral("__unchanged");
inline const QString kSameAsOutputTag = QStringLiteral("__follow");

// Output, Microphone and Sound Effects (`route`): the fixed entries, the devices that can serve the
// route, and a saved device that isn't there (or can't serve it) as "<name> (Not Connected)".
std::vector<PickerEntry> setupRouteEntries(const AudioSwitcherStore& store, const AudioPreset& setup, AudioRoute route);
QString setupRouteTag(const AudioPreset& setup, AudioRoute route);
// A device tag not found among the present devices keeps the route's choice.
void chooseSetupRoute(AudioPreset& setup, AudioRoute route, const QString& tag, const AudioSnapshot& snapshot);

// "When this connects": every present device, whatever it serves.
std::vector<PickerEntry> setupConnectEntries(const AudioSwitcherStore& store, const AudioPreset& setup);
void chooseSetupConnect(AudioPreset& setup, const QString& tag, const AudioSnapshot& snapshot);

// "When this app opens": regular apps with a bundle identifier, named (or by their identifier),
// in a natural order of names; equal names keep the workspace's order.
// Names as the Finder orders them: case folded, runs of digits by their value (-1, 0, 1).
int finderCompare(const QString& a, const QString& b);
std::vector<AudioSwitcherStore::RunningApp> setupEditorRunningApps(const std::vector<AudioSwitcherStore::RunningApp>& apps);
std::vector<PickerEntry> setupAppEntries(const AudioPreset& setup, const std::vector<AudioSwitcherStore::RunningApp>& apps);
void chooseSetupApp(AudioPreset& setup, const QString& tag, const std::vector<AudioSwitcherStore::RunningApp>& apps);

// "Every app at 100%", or the first three names in plain text order and " +N" for the rest.
QString setupAppSoundSummary(const std::map<QString, AppAudioSettings>& apps);
// The setup changes no route and no app sound: "Choose at least one device, or set each app's sound."
bool setupChangesNothing(const AudioPreset& setup);
bool canSaveSetup(const AudioPreset& setup);
// The key of a setup's shortcut slot: "preset:" and the id in upper-case hexadecimal with hyphens.
QString setupShortcutKey(const QUuid& id);

class AudioSetupEditor : public QDialog {
    Q_OBJECT
public:
    AudioSetupEditor(AudioSwitcherStore& store, const AudioPreset& setup, bool isNew, QWidget* parent = nullptr);

    const AudioPreset& setup() const { return m_setup; }
    bool isNew() const { return m_isNew; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* routePicker(AudioRoute route) const;
    QComboBox* connectPicker() const { return m_connect; }
    QComboBox* appPicker() const { return m_app; }
    ToggleSwitch* appSoundSwitch() const { return m_appsSwitch; }
    KitButton* useCurrentButton() const { return m_useCurrent; }
    TextLabel* appSoundSummary() const { return m_summary; }
    TextLabel* validationMessage() const { return m_validation; }
    ShortcutRecorder* shortcutRecorder() const { return m_recorder; }
    KitButton* confirmButton() const { return m_confirm; }
    KitButton* cancelButton() const { return m_cancel; }

    // What the controls do, callable without them.
    void chooseRoute(AudioRoute route, const QString& tag);
    void chooseConnect(const QString& tag);
    void chooseApp(const QString& tag);
    void setAppSound(bool on);
    void useCurrentAppSound();
    void save();

private:
    void refresh();
    void fill(QComboBox* picker, const std::vector<PickerEntry>& entries, const QString& selected);

    QPointer<AudioSwitcherStore> m_store;
    AudioPreset m_setup;
    bool m_isNew;
    QLineEdit* m_name;
    QComboBox* m_output;
    QComboBox* m_input;
    QComboBox* m_effects;
    QComboBox* m_connect;
    QComboBox* m_app;
    ToggleSwitch* m_appsSwitch;
    QWidget* m_appSoundRow;
    TextLabel* m_summary;
    KitButton* m_useCurrent;
    ShortcutRecorder* m_recorder;
    TextLabel* m_validation;
    KitButton* m_confirm;
    KitButton* m_cancel;
    // What each picker holds now, so a store change that doesn't touch it leaves an open list alone.
    std::map<QComboBox*, std::pair<std::vector<PickerEntry>, QString>> m_filled;
};

} // namespace vantrel
