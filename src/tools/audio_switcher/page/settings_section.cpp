#include "tools/audio_switcher/page/settings_section.h"

#include "tools/audio_switcher/page/audio_page_blocks.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QVBoxLayout>

namespace vantrel {

QString micUseDetail(const MicUse& use, const QLocale& locale) {
    const QString time = locale.toString(use.started.time(), QLocale::ShortFormat);
    if (!use.ended) return QStringLiteral("Since ") + time;
    const qint64 minutes = use.started.secsTo(*use.ended) / 60;
    return time + QStringLiteral(", for ") +
           (minutes <= 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes"));
}

QString previousOutputDetail(const AudioSwitcherStore& store) {
    const auto& problems = store.shortcutProblems();
    if (const auto it = problems.find(QStringLiteral("previous")); it != problems.end()) return it->second;
    const auto& previous = store.settings().previousOutput;
    if (!previous) return QStringLiteral("Goes back to the output you used before this one. Nothing to go back to yet.");
    QString text = QStringLiteral("Goes back to ") + store.displayName(*previous);
    if (!resolve(*previous, store.snapshot(), AudioRoute::output).isAvailable())
        text += QStringLiteral(", which isn't connected right now (the output is left alone)");
    return text + QLatin1Char('.');
}

QString volumeKeysDetail(bool trusted, bool isOn) {
    if (!trusted && isOn) return QStringLiteral("Needs Accessibility. Allow it, then turn this off and on.");
    return QStringLiteral("When the app in front has played sound.");
}

SystemAudioRow systemAudioRow(const std::optional<QString>& state, bool supportsAppAudio) {
    SystemAudioRow row;
    row.warning = state == QStringLiteral("denied");
    if (!supportsAppAudio) {
        row.detail = QStringLiteral("Each app's sound and sound processing need macOS 14.2 or later.");
        return row;
    }
    if (state == QStringLiteral("granted")) {
        row.detail = QStringLiteral("Allowed. Used for each app's volume, output and equaliser, and for sound processing.");
        row.control = SystemAudioRow::Control::allowed;
    } else if (state == QStringLiteral("denied")) {
        row.detail = QStringLiteral("Not allowed, so each app's sound and sound processing can't work. Switching devices still works.");
        row.control = SystemAudioRow::Control::openSettings;
    } else if (state == QStringLiteral("notAsked")) {
        row.detail = QStringLiteral("Not asked yet. macOS asks the first time you change an app's sound or turn on sound processing.");
        row.control = SystemAudioRow::Control::allow;
    } else {
        row.detail = QStringLiteral("For each app's volume, output and equaliser, and for sound processing.");
    }
    return row;
}

std::vector<MIDIRow> midiRows(const AudioSwitcherStore& store) {
    std::vector<MIDIRow> rows;
    const auto& bindings = store.settings().appOptions.midiBindings; // a map: already in ascending id order
    const auto learning = store.midiLearning();
    if (bindings.empty() && !learning)
        rows.push_back({{}, QStringLiteral("No MIDI controls yet."),
                        QStringLiteral("Choose Learn MIDI Control for an app in App Mixer, then turn a knob or move a fader."), {}});
    if (learning)
        rows.push_back({{}, QStringLiteral("Move a knob or fader\u2026"), QStringLiteral("For ") + store.appName(*learning) + QLatin1Char('.'),
                        QStringLiteral("Cancel")});
    for (const auto& [id, binding] : bindings)
        rows.push_back({id, store.appName(id),
                        QStringLiteral("CC ") + QString::number(binding.controller) + QStringLiteral(", channel ") +
                            QString::number(int(binding.channel) + 1),
                        QStringLiteral("Forget")});
    return rows;
}

QStringList dialCornerTitles(const AudioSwitcherStore& store) {
    QStringList titles{QStringLiteral("Off")};
    const std::pair<DialCorner, const char*> corners[] = {{DialCorner::topLeft, "Top Left"},
                                                          {DialCorner::topRight, "Top Right"},
                                                          {DialCorner::bottomLeft, "Bottom Left"},
                                                          {DialCorner::bottomRight, "Bottom Right"}};
    for (const auto& [corner, title] : corners)
        titles << QString::fromLatin1(title) + (store.hasHotCorner(corner) ? QStringLiteral(" (a hot corner)") : QString());
    return titles;
}

namespace {

// A binding to one field of the store's settings.
template <class T>
Binding<T> settingBinding(AudioSwitcherStore& store, T AudioSwitcherSettings::*field) {
    QPointer<AudioSwitcherStore> weak(&store);
    return {[weak, field] { return weak ? weak->settings().*field : T{}; },
            [weak, field](T v) {
                if (!weak) return;
                auto s = weak->settings();
                s.*field = v;
                weak->setSettings(s);
            },
            &store};
}

Binding<bool> settingBinding(AudioSwitcherStore& store, std::function<bool&(AudioSwitcherSettings&)> field) {
    QPointer<AudioSwitcherStore> weak(&store);
    return {[weak, field] {
                if (!weak) return false;
                auto s = weak->settings();
                return field(s);
            },
            [weak, field](bool v) {
                if (!weak) return;
                auto s = weak->settings();
                field(s) = v;
                weak->setSettings(s);
            },
            &store};
}

SymbolView* allowedMark(const QString& label) {
    auto* mark = new SymbolView(QStringLiteral("checkmark.circle.fill"), 16);
    mark->setColor(brand::success());
    mark->setAccessibleName(label);
    return mark;
}

} // namespace

AudioSettingsSection::AudioSettingsSection(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(28);
    m_lastProblem = store.appAudioProblem();
    m_hasAccessibility = store.hasAccessibility();
    connect(&store, &AudioSwitcherStore::changed, this, &AudioSettingsSection::storeChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) refreshPermissions();
    });
    rebuild();
}

void AudioSettingsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPermissions();
}

void AudioSettingsSection::refreshPermissions() {
    if (!m_store) return;
    m_systemAudio = m_store->readSystemAudioAccess();
    m_hasAccessibility = m_store->hasAccessibility();
    storeChanged(); // rebuilds only when what the groups show has changed
}

void AudioSettingsSection::storeChanged() {
    if (!m_store) return;
    if (m_store->appAudioProblem() != m_lastProblem) {
        m_lastProblem = m_store->appAudioProblem();
        m_systemAudio = m_store->readSystemAudioAccess();
        m_hasAccessibility = m_store->hasAccessibility();
    }
    // A recorder that is recording stays; the section catches up afterwards.
    for (auto* recorder : findChildren<ShortcutRecorder*>())
        if (recorder->isRecording()) {
            m_dirty = true;
            return;
        }
    rebuild();
}

void AudioSettingsSection::rebuild() {
    // What the groups show; an unchanged state keeps the widgets (and their focus) as they are.
    QByteArray state = m_store->settings().encode();
    for (const auto& [k, v] : m_store->shortcutProblems()) state += (k + v).toUtf8();
    for (const auto& use : m_store->micLog()) state += (use.id.toString() + micUseDetail(use)).toUtf8();
    state += m_store->midiLearning().value_or(QStringLiteral("-")).toUtf8();
    state += m_systemAudio.value_or(QStringLiteral("-")).toUtf8() + (m_hasAccessibility ? "a" : "n");
    for (const auto& d : m_store->snapshot().devices) state += d.uid.toUtf8();
    if (!m_dirty && state == m_shownState) return;
    m_dirty = false;
    m_shownState = state;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (QWidget* group : {deviceBehaviour(), microphonePrivacy(), mixerBehaviour(), keyboardControls(), shortcuts(),
                           advancedControls(), menuBar(), permissions()})
        m_layout->addWidget(group);
}

QWidget* AudioSettingsSection::deviceBehaviour() {
    auto* g = new AudioGroup(QStringLiteral("Device Behaviour"));
    g->addRow(new SettingsToggleRow(QStringLiteral("Remember each output's volume"),
                                    QStringLiteral("Switching to an output puts back its last volume."),
                                    settingBinding(*m_store, std::function<bool&(AudioSwitcherSettings&)>(
                                                                 [](AudioSwitcherSettings& s) -> bool& { return s.devices.remembersVolumes; })),
                                    QStringLiteral("macOS remembers most devices itself; this helps the ones that forget.")));
    g->addDivider();
    g->addRow(new AudioFactRow(QStringLiteral("Apps set to their own device in their settings keep using it."), QStringLiteral("info.circle")));
    return g;
}

QWidget* AudioSettingsSection::microphonePrivacy() {
    auto* g = new AudioGroup(QStringLiteral("Microphone Privacy"));
    g->addRow(new SettingsToggleRow(QStringLiteral("Mute microphones connected while muted"),
                                    QStringLiteral("With Mute All Microphones on, a headset plugged in during a call starts muted too."),
                                    settingBinding(*m_store, &AudioSwitcherSettings::mutesNewMicrophones)));
    g->addDivider();
    const auto log = m_store->micLog();
    g->addRow(new SettingsRow(QStringLiteral("Microphone log"),
                              log.empty() ? QStringLiteral("No app has used the microphone since Vantrel started.")
                                          : QStringLiteral("Since Vantrel started."),
                              false, std::nullopt, nullptr));
    for (std::size_t i = 0; i < log.size() && i < 12; ++i) {
        g->addDivider();
        TextLabel* now = nullptr;
        if (!log[i].ended) {
            now = new TextLabel(QStringLiteral("Now"), TextStyle::caption, Tone::primary);
            now->setTextStyle(TextStyle::caption, QFont::DemiBold);
            now->setColor(brand::warning());
        }
        auto* row = new SettingsRow(log[i].app, micUseDetail(log[i]), false, std::nullopt, now);
        row->setObjectName(QStringLiteral("micUse"));
        g->addRow(row);
    }
    g->addDivider();
    g->addRow(new AudioFactRow(
        QStringLiteral("The log notes which app and when, never the sound. It isn't saved: it's gone when Vantrel quits."),
        QStringLiteral("lock.shield")));
    return g;
}

QWidget* AudioSettingsSection::mixerBehaviour() {
    auto* g = new AudioGroup(QStringLiteral("Mixer Behaviour"));
    g->addRow(new SettingsToggleRow(
        QStringLiteral("Show live levels"), QStringLiteral("A thin line inside each app's slider while a mixer is on screen."),
        settingBinding(*m_store, std::function<bool&(AudioSwitcherSettings&)>(
                                     [](AudioSwitcherSettings& s) -> bool& { return s.appOptions.showsMeters; })),
        QStringLiteral("Reads how loud each playing app is, only while a mixer is showing and only once System Audio Recording "
                       "is allowed. Nothing is recorded.")));
    return g;
}

QWidget* AudioSettingsSection::keyboardControls() {
    auto* g = new AudioGroup(QStringLiteral("Keyboard Controls"));
    QPointer<AudioSwitcherStore> weak(m_store);
    const bool isOn = m_store->settings().appOptions.volumeKeysChangeFrontApp;
    Binding<bool> binding{[isOn] { return isOn; },
                          [weak](bool on) {
                              if (!weak) return;
                              if (on && !weak->hasAccessibility()) weak->requestEventPostingAccess();
                              auto s = weak->settings();
                              s.appOptions.volumeKeysChangeFrontApp = on;
                              weak->setSettings(s);
                          },
                          m_store.data()};
    g->addRow(new SettingsToggleRow(QStringLiteral("Volume keys change the app in front"),
                                    volumeKeysDetail(m_store->hasAccessibility(), isOn), binding,
                                    QStringLiteral("Otherwise the keys change the Mac's volume as usual. Display Control's monitor "
                                                   "speakers come first. Vantrel needs Accessibility to take the volume keys.")));
    return g;
}

QWidget* AudioSettingsSection::shortcuts() {
    auto* g = new AudioGroup(QStringLiteral("Shortcuts"));
    struct Slot {
        QString title, key, detail;
        std::function<std::optional<KeyCombo>&(AudioSwitcherSettings&)> field;
        std::function<bool*(AudioSwitcherSettings&)> cleared;
        std::optional<KeyCombo> fallback;
        QString clearHelp;
    };
    const QString remove = QStringLiteral("Remove the shortcut");
    const std::vector<Slot> slots{
        {QStringLiteral("Show Audio Switcher"), QStringLiteral("open"),
         QStringLiteral("Opens the switcher from anywhere. Press it again to close it."),
         [](AudioSwitcherSettings& s) -> std::optional<KeyCombo>& { return s.openShortcut; },
         [](AudioSwitcherSettings& s) { return &s.openShortcutCleared; }, AudioSwitcherSettings::defaultOpenShortcut(),
         QStringLiteral("No shortcut. The switcher still opens from the menu bar.")},
        {QStringLiteral("Switch to Previous Output"), QStringLiteral("previous"), previousOutputDetail(*m_store),
         [](AudioSwitcherSettings& s) -> std::optional<KeyCombo>& { return s.previousOutputShortcut; }, {}, std::nullopt, remove},
        {QStringLiteral("Mute All Apps"), QStringLiteral("muteApps"),
         QStringLiteral("Silences every app at once; press it again to bring them back."),
         [](AudioSwitcherSettings& s) -> std::optional<KeyCombo>& { return s.appOptions.muteAllAppsShortcut; }, {}, std::nullopt,
         remove},
        {QStringLiteral("Mute All Microphones"), QStringLiteral("muteAll"),
         QStringLiteral("Mutes or unmutes every microphone from any app, with Vantrel's window closed."),
         [](AudioSwitcherSettings& s) -> std::optional<KeyCombo>& { return s.muteAllShortcut; },
         [](AudioSwitcherSettings& s) { return &s.muteAllShortcutCleared; }, AudioSwitcherSettings::defaultMuteAllShortcut(),
         QStringLiteral("No shortcut. Use the menu bar or the Devices section.")},
        {QStringLiteral("Night Mode"), QStringLiteral("night"), QStringLiteral("Turns Night Mode on or off for every app."),
         [](AudioSwitcherSettings& s) -> std::optional<KeyCombo>& { return s.appOptions.nightModeShortcut; }, {}, std::nullopt,
         remove},
    };
    QPointer<AudioSwitcherStore> weak(m_store);
    for (const auto& slot : slots) {
        const auto& problems = m_store->shortcutProblems();
        const auto problem = problems.find(slot.key);
        auto* recorder = new ShortcutRecorder(nullptr);
        recorder->setObjectName(QStringLiteral("shortcut.") + slot.key);
        auto settings = m_store->settings();
        recorder->setShortcut(slot.field(settings));
        recorder->setDefaultShortcut(slot.fallback);
        recorder->setClearHelp(slot.clearHelp);
        recorder->setOnSuspend([weak] {
            if (weak) weak->unregisterShortcuts();
        });
        recorder->setOnResume([weak] {
            if (weak) weak->registerShortcuts();
        });
        const QString key = slot.key;
        recorder->setValidate([weak, key](const KeyCombo& combo) -> std::optional<QString> {
            return weak ? weak->shortcutProblem(combo, key) : std::nullopt;
        });
        recorder->setOnShortcutChanged([weak, slot](const std::optional<KeyCombo>& combo) {
            if (!weak) return;
            auto s = weak->settings();
            slot.field(s) = combo;
            weak->setSettings(s);
            if (slot.cleared) {
                auto again = weak->settings();
                *slot.cleared(again) = !combo.has_value();
                weak->setSettings(again);
            }
        });
        const bool warns = problem != problems.end();
        g->addRow(new SettingsRow(slot.title, warns ? problem->second : slot.detail, warns, std::nullopt, recorder));
        g->addDivider();
    }
    g->addRow(new AudioFactRow(
        QStringLiteral("A setup's shortcut is set where you edit the setup, and a favourite device's from its \u22EF in Devices."),
        QStringLiteral("info.circle")));
    return g;
}

QWidget* AudioSettingsSection::advancedControls() {
    auto* g = new AudioGroup(QStringLiteral("Advanced Controls"));
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("dialCorner"));
    picker->setAccessibleName(QStringLiteral("Volume dial"));
    const auto titles = dialCornerTitles(*m_store);
    picker->addItem(titles[0]);
    picker->insertSeparator(1);
    for (int i = 1; i < titles.size(); ++i) picker->addItem(titles[i], i - 1);
    const auto corner = m_store->settings().appOptions.dialCorner;
    picker->setCurrentIndex(corner ? int(*corner) + 2 : 0);
    QPointer<AudioSwitcherStore> weak(m_store);
    connect(picker, &QComboBox::activated, picker, [weak, picker](int index) {
        if (!weak) return;
        auto s = weak->settings();
        const QVariant data = picker->itemData(index);
        s.appOptions.dialCorner = data.isValid() ? std::optional(DialCorner(data.toInt())) : std::nullopt;
        weak->setSettings(s);
    });
    g->addRow(new SettingsRow(QStringLiteral("Volume dial"), QStringLiteral("Push the pointer into a corner to change volumes."),
                              false,
                              QStringLiteral("The rim is the Mac's volume, the rings inside are the apps playing. Scroll over one "
                                             "to change it."),
                              picker));
    if (corner && m_store->hasHotCorner(*corner)) {
        auto* note = new TextLabel(QStringLiteral("macOS uses this corner as a hot corner, so the dial stays off there. Choose "
                                                  "another, or change it in Desktop & Dock."),
                                   TextStyle::caption, Tone::primary);
        note->setObjectName(QStringLiteral("hotCornerNote"));
        note->setColor(brand::warning());
        note->setWraps(true);
        note->setContentsMargins(14, 0, 14, 8);
        g->addRow(note);
    }
    g->addDivider();
    for (const auto& row : midiRows(*m_store)) {
        KitButton* button = nullptr;
        if (!row.button.isEmpty()) {
            button = new KitButton(row.button, ButtonStyle::standard);
            const QString id = row.appID;
            connect(button, &QPushButton::clicked, button, [weak, id] {
                if (!weak) return;
                if (id.isEmpty()) weak->cancelMIDILearning();
                else weak->forgetMIDIBinding(id);
            });
        }
        g->addRow(new SettingsRow(row.title, row.detail, false, std::nullopt, button));
    }
    return g;
}

QWidget* AudioSettingsSection::menuBar() {
    auto* g = new AudioGroup(QStringLiteral("Menu Bar"));
    g->addRow(new SettingsToggleRow(QStringLiteral("Show in the menu bar"), QStringLiteral("One click opens the switcher."),
                                    settingBinding(*m_store, &AudioSwitcherSettings::showsMenuBarItem),
                                    QStringLiteral("Without it, use the shortcut or Sound in Vantrel's menu.")));
    g->addDivider();
    auto* name = new SettingsToggleRow(QStringLiteral("Show the output's name"),
                                       QStringLiteral("Next to the icon, so you can see where sound is going."),
                                       settingBinding(*m_store, &AudioSwitcherSettings::menuBarShowsName));
    name->setEnabled(m_store->settings().showsMenuBarItem);
    g->addRow(name);
    g->addDivider();
    g->addRow(new SettingsToggleRow(QStringLiteral("Show a note after a shortcut"), QStringLiteral("Says what a shortcut switched to."),
                                    settingBinding(*m_store, &AudioSwitcherSettings::showsShortcutNotes),
                                    QStringLiteral("A short note at the top of the screen. Problems are always shown.")));
    return g;
}

QWidget* AudioSettingsSection::permissions() {
    auto* g = new AudioGroup(QStringLiteral("Permissions and Privacy"));
    g->addRow(new SettingsRow(QStringLiteral("Switching devices"),
                              QStringLiteral("Needs no permission: only device settings are read and set."), false,
                              QStringLiteral("Outputs, microphones, sound effects, levels and Mute All Microphones never open an "
                                             "audio stream, so macOS has nothing to ask."),
                              allowedMark(QStringLiteral("No permission needed"))));
    g->addDivider();
    const auto audio = systemAudioRow(m_systemAudio, m_store->supportsAppAudio());
    QWidget* control = nullptr;
    QPointer<AudioSwitcherStore> weak(m_store);
    switch (audio.control) {
    case SystemAudioRow::Control::allowed: control = allowedMark(QStringLiteral("Allowed")); break;
    case SystemAudioRow::Control::openSettings: {
        auto* b = new KitButton(QStringLiteral("Open System Settings"), ButtonStyle::standard);
        connect(b, &QPushButton::clicked, b, [weak] {
            if (weak) weak->openAppAudioPrivacySettings();
        });
        control = b;
        break;
    }
    case SystemAudioRow::Control::allow: {
        auto* b = new KitButton(QStringLiteral("Allow\u2026"), ButtonStyle::standard);
        connect(b, &QPushButton::clicked, b, [weak] {
            if (weak) weak->requestAppAudioPermission();
        });
        control = b;
        break;
    }
    case SystemAudioRow::Control::none: break;
    }
    g->addRow(new SettingsRow(QStringLiteral("System Audio Recording"), audio.detail, audio.warning, std::nullopt, control));
    g->addDivider();
    QWidget* axControl = nullptr;
    if (m_hasAccessibility) {
        axControl = allowedMark(QStringLiteral("Allowed"));
    } else {
        auto* b = new KitButton(QStringLiteral("Open System Settings"), ButtonStyle::standard);
        connect(b, &QPushButton::clicked, b, [weak] {
            if (weak) weak->openAccessibilitySettings();
        });
        axControl = b;
    }
    g->addRow(new SettingsRow(QStringLiteral("Accessibility"),
                              m_hasAccessibility ? QStringLiteral("Allowed. Used only for the volume keys changing the app in front.")
                                                 : QStringLiteral("Needed only for the volume keys to change the app in front."),
                              !m_hasAccessibility && m_store->settings().appOptions.volumeKeysChangeFrontApp, std::nullopt, axControl));
    g->addDivider();
    g->addRow(new AudioFactRow(
        QStringLiteral("Stays on your Mac: Audio Control sets the devices macOS uses by default, like Control Centre does, and "
                       "changes an app's sound only when you change it. Nothing is recorded or saved, and it never opens a "
                       "microphone."),
        QStringLiteral("lock.shield")));
    return g;
}

} // namespace vantrel
