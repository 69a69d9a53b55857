#include "tools/audio_switcher/page/setups_groups.h"

#include "tools/audio_switcher/page/audio_page_blocks.h"
#include "tools/audio_switcher/page/setups_section.h"
#include "tools/audio_switcher/sheets/sheet_form.h"
#include "tools/audio_switcher/sheets/speaker_group_editor.h"

#include "kit/ui/settings_rows.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The "ellipsis.circle" button whose menu holds a row's actions.
QToolButton* optionsButton(const QString& accessibleName, QWidget* parent) {
    auto* options = new QToolButton(parent);
    options->setObjectName(QStringLiteral("options"));
    options->setAutoRaise(true);
    options->setFixedSize(24, 24);
    options->setPopupMode(QToolButton::InstantPopup);
    options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    options->setIcon(QIcon(symbolPixmap(QStringLiteral("ellipsis.circle"), 15, toneColor(Tone::secondary, colorScheme(parent)), 2.0)));
    options->setAccessibleName(accessibleName);
    options->setMenu(new QMenu(options));
    return options;
}

KitButton* symbolButton(const QString& symbol, const QString& accessibleName, QWidget* parent) {
    auto* b = new KitButton(QString(), ButtonStyle::borderless, parent);
    b->setSymbol(symbol);
    b->setIconOnly(true);
    b->setFixedWidth(20);
    b->setAccessibleName(accessibleName);
    return b;
}

} // namespace

// ----- Speaker groups -----

SpeakerGroupRowModel speakerGroupRow(const AudioSwitcherStore& store, const SpeakerGroup& group) {
    SpeakerGroupRowModel row;
    row.title = group.name;
    QStringList names;
    for (const auto& member : group.devices) names << store.displayName(member);
    row.detail = names.join(QStringLiteral(" + "));
    const auto& snapshot = store.snapshot();
    const QString uid = store.speakerGroupDeviceUID(group.id);
    if (snapshot.device(uid)) {
        const auto output = snapshot.defaults.find(AudioRoute::output);
        row.status = output != snapshot.defaults.end() && output->second == uid ? SpeakerGroupRowModel::Status::inUse
                                                                                : SpeakerGroupRowModel::Status::use;
    } else if (snapshot.isLoaded) {
        row.status = SpeakerGroupRowModel::Status::needsTwo;
    }
    return row;
}

SpeakerGroupsGroup::SpeakerGroupsGroup(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &AudioSwitcherStore::changed, this, &SpeakerGroupsGroup::rebuild);
    rebuild();
}

SpeakerGroupEditor* SpeakerGroupsGroup::editor() const { return m_editor.data(); }

void SpeakerGroupsGroup::newGroup() {
    SpeakerGroup group; // a new random id
    group.name = QStringLiteral("Speakers");
    editGroup(group);
}

void SpeakerGroupsGroup::editGroup(const SpeakerGroup& group) {
    if (!m_store || m_editor) return;
    m_editor = new SpeakerGroupEditor(*m_store, group, window());
    presentSheet(m_editor);
}

void SpeakerGroupsGroup::rebuild() {
    if (!m_store) return;
    const auto& groups = m_store->settings().devices.groups;
    QByteArray state = m_store->snapshot().isLoaded ? "l" : "-";
    if (const auto it = m_store->snapshot().defaults.find(AudioRoute::output); it != m_store->snapshot().defaults.end())
        state += it->second.toUtf8();
    for (const auto& d : m_store->snapshot().devices) state += '|' + d.uid.toUtf8() + '=' + m_store->displayName(d).toUtf8();
    for (const auto& g : groups) {
        state += '#' + g.id.toByteArray() + g.name.toUtf8();
        for (const auto& m : g.devices) state += '|' + m.uid.toUtf8() + '=' + m.name.toUtf8();
    }
    if (state == m_shown) return;
    m_shown = state;
    clearLayout(m_layout);

    auto* group = new AudioGroup(QStringLiteral("Speaker Groups"));
    auto newButton = [this] {
        auto* b = new KitButton(QStringLiteral("New Group\u2026"), ButtonStyle::standard);
        b->setObjectName(QStringLiteral("newGroup"));
        connect(b, &QPushButton::clicked, this, &SpeakerGroupsGroup::newGroup);
        return b;
    };
    if (groups.empty()) {
        group->addRow(new SettingsRow(QStringLiteral("No speaker groups yet."), QStringLiteral("Play through two or more outputs at once."),
                                      false, QStringLiteral("Such as a pair of displays. The group shows as one output everywhere in macOS."),
                                      newButton()));
        m_layout->addWidget(group);
        return;
    }
    QPointer<AudioSwitcherStore> weak(m_store);
    for (const auto& saved : groups) {
        const auto model = speakerGroupRow(*m_store, saved);
        auto* control = new QWidget;
        control->setObjectName(QStringLiteral("group:") + saved.id.toString(QUuid::WithoutBraces));
        auto* h = new QHBoxLayout(control);
        h->setContentsMargins(0, 0, 0, 0);
        const QString uid = m_store->speakerGroupDeviceUID(saved.id);
        switch (model.status) {
        case SpeakerGroupRowModel::Status::use:
        case SpeakerGroupRowModel::Status::inUse: {
            const bool inUse = model.status == SpeakerGroupRowModel::Status::inUse;
            auto* use = new KitButton(inUse ? QStringLiteral("In Use") : QStringLiteral("Use"), ButtonStyle::standard, control);
            use->setObjectName(QStringLiteral("use"));
            use->setEnabled(!inUse);
            connect(use, &QPushButton::clicked, this, [weak, uid] {
                if (weak) weak->select(uid, AudioRoute::output);
            });
            h->addWidget(use);
            break;
        }
        case SpeakerGroupRowModel::Status::needsTwo: {
            auto* note = new TextLabel(QStringLiteral("Needs 2 connected"), TextStyle::caption, Tone::secondary, control);
            note->setObjectName(QStringLiteral("needsTwo"));
            h->addWidget(note);
            break;
        }
        case SpeakerGroupRowModel::Status::none: break;
        }
        auto* options = optionsButton(saved.name + QStringLiteral(" options"), control);
        const SpeakerGroup copy = saved;
        connect(options->menu()->addAction(QStringLiteral("Edit\u2026")), &QAction::triggered, this,
                [this, copy] { editGroup(copy); });
        connect(options->menu()->addAction(QStringLiteral("Delete")), &QAction::triggered, this, [weak, id = saved.id] {
            if (weak) weak->deleteGroup(id);
        });
        h->addWidget(options);
        group->addRow(new SettingsRow(model.title, model.detail, false, std::nullopt, control));
        group->addDivider();
    }
    group->addRow(new SettingsRow(QStringLiteral("macOS has no volume of its own for a group."),
                                  QStringLiteral("Use each app's volume, or each output's."), false, std::nullopt, newButton()));
    m_layout->addWidget(group);
}

// ----- Device priority -----

namespace {
const std::vector<SavedDevice>& priorityList(const AudioSwitcherStore& store, AudioRoute route) {
    const auto& devices = store.settings().devices;
    return route == AudioRoute::input ? devices.inputPriority : devices.outputPriority;
}
} // namespace

std::vector<PriorityRowModel> priorityRows(const AudioSwitcherStore& store, AudioRoute route) {
    const auto& list = priorityList(store, route);
    const auto& snapshot = store.snapshot();
    std::vector<PriorityRowModel> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SavedDevice& entry = list[i];
        PriorityRowModel row;
        row.uid = entry.uid;
        row.position = QString::number(qlonglong(i) + 1);
        row.name = store.displayName(entry);
        row.connected = snapshot.device(entry.uid).has_value();
        row.showsNotConnected = snapshot.isLoaded && !row.connected;
        row.canMoveUp = i > 0;
        row.canMoveDown = i + 1 < list.size();
        // Labels use the saved name, so they stay put while a device comes and goes.
        row.moveUpLabel = QStringLiteral("Move ") + entry.name + QStringLiteral(" up");
        row.moveDownLabel = QStringLiteral("Move ") + entry.name + QStringLiteral(" down");
        row.removeLabel = QStringLiteral("Remove ") + entry.name;
        rows.push_back(row);
    }
    return rows;
}

std::vector<AudioDeviceInfo> priorityAddable(const AudioSwitcherStore& store, AudioRoute route) {
    const auto& list = priorityList(store, route);
    std::vector<AudioDeviceInfo> out;
    for (const auto& device : store.snapshot().devicesFor(route))
        if (std::none_of(list.begin(), list.end(), [&](const SavedDevice& d) { return d.uid == device.uid; })) out.push_back(device);
    return out;
}

DevicePriorityGroup::DevicePriorityGroup(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &AudioSwitcherStore::changed, this, &DevicePriorityGroup::rebuild);
    rebuild();
}

QWidget* DevicePriorityGroup::listPanel(AudioRoute route, const QString& title) {
    auto* panel = new QWidget;
    panel->setObjectName(route == AudioRoute::input ? QStringLiteral("inputPriority") : QStringLiteral("outputPriority"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* heading = new TextLabel(title, TextStyle::callout, Tone::primary, panel);
    heading->setTextStyle(TextStyle::callout, QFont::Medium);
    header->addWidget(heading);
    header->addStretch(1);
    auto* add = new KitButton(QStringLiteral("Add"), ButtonStyle::standard, panel);
    add->setObjectName(QStringLiteral("add"));
    auto* menu = new QMenu(add);
    QPointer<AudioSwitcherStore> weak(m_store);
    for (const auto& device : priorityAddable(*m_store, route))
        connect(menu->addAction(m_store->displayName(device)), &QAction::triggered, this, [weak, device, route] {
            if (weak) weak->addToPriority(SavedDevice::of(device), route);
        });
    add->setMenu(menu);
    header->addWidget(add);
    v->addLayout(header);
    const auto rows = priorityRows(*m_store, route);
    if (rows.empty()) {
        auto* none = new TextLabel(QStringLiteral("No devices yet."), TextStyle::caption, Tone::secondary, panel);
        none->setObjectName(QStringLiteral("empty"));
        v->addWidget(none);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        auto* line = new QWidget(panel);
        line->setObjectName(QStringLiteral("entry:") + row.uid);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto* position = new TextLabel(row.position, TextStyle::caption, Tone::secondary, line);
        position->setFixedWidth(14);
        h->addWidget(position);
        auto* name = new TextLabel(row.name, TextStyle::callout, row.connected ? Tone::primary : Tone::secondary, line);
        name->setObjectName(QStringLiteral("name"));
        name->setOneLine(Qt::ElideRight);
        h->addWidget(name, 1);
        if (row.showsNotConnected) {
            auto* note = new TextLabel(QStringLiteral("Not connected"), TextStyle::caption, Tone::secondary, line);
            note->setObjectName(QStringLiteral("notConnected"));
            h->addWidget(note);
        }
        h->addSpacing(4);
        const int index = int(i);
        const QString uid = row.uid;
        auto* up = symbolButton(QStringLiteral("chevron.up"), row.moveUpLabel, line);
        up->setObjectName(QStringLiteral("up"));
        up->setEnabled(row.canMoveUp);
        connect(up, &QPushButton::clicked, this, [weak, route, index] {
            if (weak) weak->movePriority(route, {index}, index - 1);
        });
        auto* down = symbolButton(QStringLiteral("chevron.down"), row.moveDownLabel, line);
        down->setObjectName(QStringLiteral("down"));
        down->setEnabled(row.canMoveDown);
        // The destination counts places before the entry is taken out: two on is one place down.
        connect(down, &QPushButton::clicked, this, [weak, route, index] {
            if (weak) weak->movePriority(route, {index}, index + 2);
        });
        auto* remove = symbolButton(QStringLiteral("minus.circle"), row.removeLabel, line);
        remove->setObjectName(QStringLiteral("remove"));
        connect(remove, &QPushButton::clicked, this, [weak, route, uid] {
            if (weak) weak->removeFromPriority(uid, route);
        });
        h->addWidget(up);
        h->addWidget(down);
        h->addWidget(remove);
        v->addWidget(line);
    }
    return panel;
}

void DevicePriorityGroup::rebuild() {
    if (!m_store) return;
    const auto& options = m_store->settings().devices;
    QByteArray state = options.switchesByPriority ? "on" : "off";
    state += m_store->snapshot().isLoaded ? "l" : "-";
    for (const auto& d : m_store->snapshot().devices)
        state += '|' + d.uid.toUtf8() + '=' + m_store->displayName(d).toUtf8() + char('0' + d.outputStreams) + char('0' + d.inputStreams);
    for (const auto* list : {&options.outputPriority, &options.inputPriority}) {
        state += '#';
        for (const auto& d : *list) state += '|' + d.uid.toUtf8() + '=' + d.name.toUtf8();
    }
    if (state == m_shown) return;
    m_shown = state;
    clearLayout(m_layout);
    auto* group = new AudioGroup(QStringLiteral("Device Priority"));
    QPointer<AudioSwitcherStore> weak(m_store);
    auto* toggle = new SettingsToggleRow(
        QStringLiteral("Switch by priority"), QStringLiteral("Use the first connected device in each list."),
        Binding<bool>{[weak] { return weak && weak->settings().devices.switchesByPriority; },
                      [weak](bool on) {
                          if (!weak) return;
                          auto s = weak->settings();
                          s.devices.switchesByPriority = on;
                          weak->setSettings(s);
                      },
                      m_store.data()},
        QStringLiteral("When a device connects or disconnects, the first connected one in each list is used. Choosing another yourself "
                       "still works."));
    toggle->setObjectName(QStringLiteral("switchByPriority"));
    group->addRow(toggle);
    if (options.switchesByPriority) {
        group->addDivider();
        group->addRow(listPanel(AudioRoute::output, QStringLiteral("Outputs, in order")));
        group->addDivider();
        group->addRow(listPanel(AudioRoute::input, QStringLiteral("Microphones, in order")));
    }
    m_layout->addWidget(group);
}

// ----- The section -----

AudioSetupsSection::AudioSetupsSection(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(28);
    m_setups = new SoundSetupsGroup(store, this);
    m_groups = new SpeakerGroupsGroup(store, this);
    m_priority = new DevicePriorityGroup(store, this);
    v->addWidget(m_setups);
    v->addWidget(m_groups);
    v->addWidget(m_priority);
}

} // namespace vantrel
