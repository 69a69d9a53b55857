#pragma once

// The Sound Setups group of the page's Setups section: a card per stored
// setup with what it changes and what stands in its way, and the buttons that
// start a new one.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vantrel {

class Alerts;
class AudioSetupEditor;
class KitButton;

struct SetupCardLine {
    QString symbol;
    QString text;
    bool operator==(const SetupCardLine&) const = default;
};
std::vector<SetupCardLine> setupCardLines(const AudioSwitcherStore& store, const AudioPreset& setup);
std::vector<QString> setupCardProblems(const AudioSwitcherStore& store, const AudioPreset& setup);

class AudioSetupCard : public QWidget {
    Q_OBJECT
public:
    AudioSetupCard(AudioSwitcherStore& store, const AudioPreset& setup, std::function<void()> edit, std::function<void()> remove,
                   QWidget* parent = nullptr);
    KitButton* applyButton() const { return m_apply; }
    // The options menu's items: "Edit…", "Move Up", "Move Down", "-", "Delete…".
    std::vector<std::pair<QString, bool>> menuItems() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    AudioPreset m_setup;
    std::function<void()> m_edit;
    std::function<void()> m_remove;
    KitButton* m_apply;
};

class SoundSetupsGroup : public QWidget {
    Q_OBJECT
public:
    explicit SoundSetupsGroup(AudioSwitcherStore& store, QWidget* parent = nullptr);
    // Opens the setup editor (a sheet) on a setup; `isNew` when it isn't stored yet.
    std::function<void(const AudioPreset&, bool isNew)> openEditor;
    // The editor sheet the default `openEditor` opened, while it is open.
    AudioSetupEditor* editor() const;
    // Asks "Delete …?" (through the app's alerts when given, else a dialog; tests may answer it here).
    std::function<bool(const AudioPreset&)> confirmDelete;
    void setAlerts(Alerts* alerts) { m_alerts = alerts; }
    void newSetup();
    void saveCurrentSetup();
    void askToDelete(const AudioPreset& setup);
    std::vector<AudioSetupCard*> cards() const;

private:
    void rebuild();
    QPointer<AudioSwitcherStore> m_store;
    QVBoxLayout* m_layout;
    QByteArray m_shown;
    QPointer<AudioSetupEditor> m_editor;
    Alerts* m_alerts = nullptr;
};

} // namespace vantrel
