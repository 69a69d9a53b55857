#include "tools/audio_switcher/sheets/setup_editor.h"

#include "tools/audio_switcher/sheets/sheet_form.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/form_section.h"
#include "kit/ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrel {

namespace {

const QString kNotConnected = QStringLiteral(" (Not Connected)");

std::optional<SavedDevice> routeDevice(const AudioPreset& setup, AudioRoute route) {
    switch (route) {
    case AudioRoute::output: return setup.output;
    case AudioRoute::input: return setup.input;
    case AudioRoute::effects:
        return setup.effects.kind == EffectsChoice::Kind::device ? setup.effects.device : std::nullopt;
    }
    return std::nullopt;
}

PickerEntry divider() { return {QString(), QString(), true}; }

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

} // namespace

int finderCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Numbers by value: without leading zeros, the longer is larger, else the digits decide.
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            while (x.size() > 1 && x.front() == QLatin1Char('0')) x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0')) y = y.mid(1);
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y) {
            if (const int c = QString::localeAwareCompare(QString(x), QString(y)); c != 0) return c < 0 ? -1 : 1;
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::vector<PickerEntry> setupRouteEntries(const AudioSwitcherStore& store, const AudioPreset& setup, AudioRoute route) {
    std::vector<PickerEntry> entries{{QStringLiteral("Leave Unchanged"), kLeaveUnchangedTag}};
    if (route == AudioRoute::effects) entries.push_back({QStringLiteral("Same as Output"), kSameAsOutputTag});
    entries.push_back(divider());
    const auto& snapshot = store.snapshot();
    for (const auto& device : snapshot.devicesFor(route)) entries.push_back({store.displayName(device), device.uid});
    if (const auto saved = routeDevice(setup, route)) {
        const auto live = snapshot.device(saved->uid);
        if (!live || !live->canBeDefault(route)) entries.push_back({saved->name + kNotConnected, saved->uid});
    }
    return entries;
}

QString setupRouteTag(const AudioPreset& setup, AudioRoute route) {
    if (const auto saved = routeDevice(setup, route)) return saved->uid;
    if (route == AudioRoute::effects && setup.effects.kind == EffectsChoice::Kind::followOutput) return kSameAsOutputTag;
    return kLeaveUnchangedTag;
}

void chooseSetupRoute(AudioPreset& setup, AudioRoute route, const QString& tag, const AudioSnapshot& snapshot) {
    if (tag == kLeaveUnchangedTag) {
        if (route == AudioRoute::output) setup.output.reset();
        else if (route == AudioRoute::input) setup.input.reset();
        else setup.effects = EffectsChoice{};
        return;
    }
    if (tag == kSameAsOutputTag) {
        if (route == AudioRoute::effects) setup.effects = EffectsChoice::following();
        return;
    }
    const auto live = snapshot.device(tag);
    if (!live) return; // the saved choice stays
    const SavedDevice saved = SavedDevice::of(*live);
    if (route == AudioRoute::output) setup.output = saved;
    else if (route == AudioRoute::input) setup.input = saved;
    else setup.effects = EffectsChoice::on(saved);
}

std::vector<PickerEntry> setupConnectEntries(const AudioSwitcherStore& store, const AudioPreset& setup) {
    std::vector<PickerEntry> entries{{QStringLiteral("No Device"), QString()}, divider()};
    const auto& snapshot = store.snapshot();
    for (const auto& device : snapshot.devices) entries.push_back({store.displayName(device), device.uid});
    if (setup.appliesWhenConnected && !snapshot.device(setup.appliesWhenConnected->uid))
        entries.push_back({setup.appliesWhenConnected->name + kNotConnected, setup.appliesWhenConnected->uid});
    return entries;
}

void chooseSetupConnect(AudioPreset& setup, const QString& tag, const AudioSnapshot& snapshot) {
    if (tag.isEmpty()) {
        setup.appliesWhenConnected.reset();
        return;
    }
    if (const auto live = snapshot.device(tag)) setup.appliesWhenConnected = SavedDevice::of(*live);
}

std::vector<AudioSwitcherStore::RunningApp> setupEditorRunningApps(const std::vector<AudioSwitcherStore::RunningApp>& apps) {
    std::vector<AudioSwitcherStore::RunningApp> out;
    for (const auto& app : apps) {
        if (!app.regular || app.bundle.isEmpty()) continue;
        out.push_back({app.bundle, app.name.isEmpty() ? app.bundle : app.name, true});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return finderCompare(a.name, b.name) < 0; });
    return out;
}

std::vector<PickerEntry> setupAppEntries(const AudioPreset& setup, const std::vector<AudioSwitcherStore::RunningApp>& apps) {
    std::vector<PickerEntry> entries{{QStringLiteral("No App"), QString()}, divider()};
    bool listed = false;
    for (const auto& app : apps) {
        entries.push_back({app.name, app.bundle});
        listed = listed || (setup.appliesWhenAppOpens && app.bundle == *setup.appliesWhenAppOpens);
    }
    if (setup.appliesWhenAppOpens && !listed)
        entries.push_back({setup.appliesWhenAppOpensName.value_or(*setup.appliesWhenAppOpens), *setup.appliesWhenAppOpens});
    return entries;
}

void chooseSetupApp(AudioPreset& setup, const QString& tag, const std::vector<AudioSwitcherStore::RunningApp>& apps) {
    if (tag.isEmpty()) {
        setup.appliesWhenAppOpens.reset();
        return;
    }
    setup.appliesWhenAppOpens = tag;
    for (const auto& app : apps)
        if (app.bundle == tag) {
            setup.appliesWhenAppOpensName = app.name;
            break;
        }
}

QString setupAppSoundSummary(const std::map<QString, AppAudioSettings>& apps) {
    if (apps.empty()) return QStringLiteral("Every app at 100%");
    QStringList names;
    for (const auto& [id, settings] : apps) names << settings.name;
    std::sort(names.begin(), names.end()); // plain text order, not the locale's
    QString text = QStringList(names.mid(0, 3)).join(QStringLiteral(", "));
    if (names.size() > 3) text += QStringLiteral(" +") + QString::number(names.size() - 3);
    return text;
}

bool setupChangesNothing(const AudioPreset& setup) {
    return setup.routes().empty() && !setup.apps;
}

bool canSaveSetup(const AudioPreset& setup) {
    return !trimSpacesAndTabs(setup.name).isEmpty() && !setupChangesNothing(setup);
}

QString setupShortcutKey(const QUuid& id) {
    return QStringLiteral("preset:") + id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {
QComboBox* makePicker(const char* name) {
    auto* picker = new QComboBox;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(16);
    return picker;
}
} // namespace

AudioSetupEditor::AudioSetupEditor(AudioSwitcherStore& store, const AudioPreset& setup, bool isNew, QWidget* parent)
    : QDialog(parent), m_store(&store), m_setup(setup), m_isNew(isNew) {
    setObjectName(QStringLiteral("setupEditor"));
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* form = new QWidget(this);
    form->setFixedWidth(480);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(20, 20, 20, 20);
    formLayout->setSpacing(20);

    // Name.
    auto* names = new FormSection(nullptr, form);
    m_name = new QLineEdit(setup.name);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Calls"));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_setup.name = text;
        refresh();
    });
    names->addRow(sheetFormRow(QStringLiteral("Name"), m_name));
    formLayout->addWidget(names);

    // Routes.
    auto* routes = new FormSection(nullptr, form);
    m_output = makePicker("output");
    m_input = makePicker("input");
    m_effects = makePicker("effects");
    const std::pair<QComboBox*, AudioRoute> pickers[] = {
        {m_output, AudioRoute::output}, {m_input, AudioRoute::input}, {m_effects, AudioRoute::effects}};
    const char* titles[] = {"Output", "Microphone", "Sound Effects"};
    for (int i = 0; i < 3; ++i) {
        const auto [picker, route] = pickers[i];
        connect(picker, &QComboBox::activated, this, [this, picker, route](int index) {
            chooseRoute(route, picker->itemData(index).toString());
        });
        routes->addRow(sheetFormRow(QString::fromLatin1(titles[i]), picker));
    }
    routes->setFooter(QStringLiteral("Routes left unchanged keep whatever device they have when the setup is applied."));
    formLayout->addWidget(routes);

    // App sound.
    auto* appSound = new FormSection(nullptr, form);
    m_appsSwitch = new ToggleSwitch(ToggleSwitch::Size::small);
    m_appsSwitch->setObjectName(QStringLiteral("appSound"));
    m_appsSwitch->setAccessibleName(QStringLiteral("Also set each app's sound"));
    m_appsSwitch->bind(Binding<bool>{[this] { return m_setup.apps.has_value(); }, [this](bool on) { setAppSound(on); }, nullptr});
    auto* toggleRow = new QWidget;
    auto* th = new QHBoxLayout(toggleRow);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(new TextLabel(QStringLiteral("Also set each app's sound"), TextStyle::body, Tone::primary, toggleRow), 1);
    m_appsSwitch->setParent(toggleRow);
    th->addWidget(m_appsSwitch);
    auto* summaryRow = new QWidget;
    auto* sh = new QHBoxLayout(summaryRow);
    sh->setContentsMargins(0, 0, 0, 0);
    m_summary = new TextLabel(QString(), TextStyle::body, Tone::secondary, summaryRow);
    m_summary->setObjectName(QStringLiteral("appSoundSummary"));
    m_summary->setOneLine(Qt::ElideRight);
    sh->addWidget(m_summary, 1);
    m_useCurrent = new KitButton(QStringLiteral("Use Current"), ButtonStyle::standard, summaryRow);
    m_useCurrent->setAutoDefault(false);
    connect(m_useCurrent, &QPushButton::clicked, this, &AudioSetupEditor::useCurrentAppSound);
    sh->addWidget(m_useCurrent);
    m_appSoundRow = sheetFormRow(QStringLiteral("App sound"), summaryRow);
    // One row of the form, so the summary row folds away with the switch off.
    auto* appRows = new QWidget;
    auto* av = new QVBoxLayout(appRows);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(12);
    toggleRow->setParent(appRows);
    av->addWidget(toggleRow);
    m_appSoundRow->setParent(appRows);
    av->addWidget(m_appSoundRow);
    appSound->addRow(appRows);
    appSound->setFooter(QStringLiteral("Saves every app's volume, mute, output and equaliser as they are now. Applying the setup puts "
                                       "them back; apps not in it go back to 100%."));
    formLayout->addWidget(appSound);

    // Triggers.
    auto* header = new TextLabel(QStringLiteral("Apply Automatically"), TextStyle::subheadline, Tone::secondary);
    header->setContentsMargins(14, 0, 14, 0);
    auto* triggers = new FormSection(header, form);
    m_connect = makePicker("whenConnects");
    connect(m_connect, &QComboBox::activated, this, [this](int index) { chooseConnect(m_connect->itemData(index).toString()); });
    triggers->addRow(sheetFormRow(QStringLiteral("When this connects"), m_connect));
    m_app = makePicker("whenAppOpens");
    connect(m_app, &QComboBox::activated, this, [this](int index) { chooseApp(m_app->itemData(index).toString()); });
    triggers->addRow(sheetFormRow(QStringLiteral("When this app opens"), m_app));
    triggers->setFooter(QStringLiteral("For a time of day, use a Shortcuts automation with Apply Sound Setup."));
    formLayout->addWidget(triggers);

    // Shortcut.
    auto* shortcut = new FormSection(nullptr, form);
    m_recorder = new ShortcutRecorder(nullptr);
    m_recorder->setObjectName(QStringLiteral("shortcut"));
    m_recorder->setShortcut(setup.shortcut);
    m_recorder->setClearHelp(QStringLiteral("Remove the shortcut. The setup can still be applied from the menu bar and this page."));
    QPointer<AudioSwitcherStore> weak(&store);
    m_recorder->setOnSuspend([weak] {
        if (weak) weak->unregisterShortcuts();
    });
    m_recorder->setOnResume([weak] {
        if (weak) weak->registerShortcuts();
    });
    const QString key = setupShortcutKey(setup.id);
    m_recorder->setValidate([weak, key](const KeyCombo& combo) -> std::optional<QString> {
        return weak ? weak->shortcutProblem(combo, key) : std::nullopt;
    });
    m_recorder->setOnShortcutChanged([this](const std::optional<KeyCombo>& combo) {
        m_setup.shortcut = combo;
        refresh();
    });
    shortcut->addRow(sheetFormRow(QStringLiteral("Shortcut"), m_recorder));
    formLayout->addWidget(shortcut);
    column->addWidget(form);

    m_validation = new TextLabel(QStringLiteral("Choose at least one device, or set each app's sound."), TextStyle::caption,
                                 Tone::secondary);
    m_validation->setObjectName(QStringLiteral("validation"));
    const auto buttons = makeSheetButtons(this, isNew ? QStringLiteral("Add Setup") : QStringLiteral("Save"), m_validation);
    m_cancel = buttons.cancel;
    m_confirm = buttons.confirm;
    connect(m_confirm, &QPushButton::clicked, this, &AudioSetupEditor::save);
    column->addLayout(buttons.row);

    // The device lists follow the devices while the sheet is open.
    connect(&store, &AudioSwitcherStore::changed, this, &AudioSetupEditor::refresh);
    refresh();
}

QComboBox* AudioSetupEditor::routePicker(AudioRoute route) const {
    switch (route) {
    case AudioRoute::output: return m_output;
    case AudioRoute::input: return m_input;
    case AudioRoute::effects: return m_effects;
    }
    return nullptr;
}

void AudioSetupEditor::chooseRoute(AudioRoute route, const QString& tag) {
    if (!m_store) return;
    chooseSetupRoute(m_setup, route, tag, m_store->snapshot());
    refresh();
}

void AudioSetupEditor::chooseConnect(const QString& tag) {
    if (!m_store) return;
    chooseSetupConnect(m_setup, tag, m_store->snapshot());
    refresh();
}

void AudioSetupEditor::chooseApp(const QString& tag) {
    if (!m_store) return;
    chooseSetupApp(m_setup, tag, setupEditorRunningApps(m_store->runningApps()));
    refresh();
}

void AudioSetupEditor::setAppSound(bool on) {
    if (!m_store) return;
    if (on) m_setup.apps = m_store->settings().apps;
    else m_setup.apps.reset();
    refresh();
}

void AudioSetupEditor::useCurrentAppSound() {
    if (!m_store || !m_setup.apps) return;
    m_setup.apps = m_store->settings().apps;
    refresh();
}

void AudioSetupEditor::save() {
    if (!m_store || !canSaveSetup(m_setup)) return;
    m_setup.name = m_setup.name.trimmed();
    m_name->setText(m_setup.name);
    m_store->saveSetup(m_setup);
    accept();
}

void AudioSetupEditor::fill(QComboBox* picker, const std::vector<PickerEntry>& entries, const QString& selected) {
    auto& filled = m_filled[picker];
    if (filled.first == entries && filled.second == selected && picker->count() > 0) return;
    filled = {entries, selected};
    const QSignalBlocker block(picker);
    picker->clear();
    for (const auto& entry : entries) {
        if (entry.divider) picker->insertSeparator(picker->count());
        else picker->addItem(entry.title, entry.tag);
    }
    picker->setCurrentIndex(picker->findData(selected));
}

void AudioSetupEditor::refresh() {
    if (!m_store) return;
    for (AudioRoute route : {AudioRoute::output, AudioRoute::input, AudioRoute::effects})
        fill(routePicker(route), setupRouteEntries(*m_store, m_setup, route), setupRouteTag(m_setup, route));
    fill(m_connect, setupConnectEntries(*m_store, m_setup),
         m_setup.appliesWhenConnected ? m_setup.appliesWhenConnected->uid : QString());
    fill(m_app, setupAppEntries(m_setup, setupEditorRunningApps(m_store->runningApps())),
         m_setup.appliesWhenAppOpens.value_or(QString()));
    m_appsSwitch->refresh();
    if (m_appSoundRow->isHidden() == m_setup.apps.has_value()) {
        m_appSoundRow->setVisible(m_setup.apps.has_value());
        relayoutUpwards(m_appSoundRow->parentWidget());
    }
    if (m_setup.apps) m_summary->setText(setupAppSoundSummary(*m_setup.apps));
    if (m_validation->isHidden() == setupChangesNothing(m_setup)) m_validation->setVisible(setupChangesNothing(m_setup));
    m_confirm->setEnabled(canSaveSetup(m_setup));
}

} // namespace vantrel
