#include "tools/audio_switcher/sheets/speaker_group_editor.h"

#include "tools/audio_switcher/sheets/sheet_form.h"

#include "kit/ui/form_section.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantrel {

std::vector<AudioDeviceInfo> speakerGroupCandidates(const AudioSwitcherStore& store) {
    const QString own = store.ownDevicePrefix();
    std::vector<AudioDeviceInfo> out;
    for (const auto& device : store.snapshot().devicesFor(AudioRoute::output))
        if (!device.uid.startsWith(own)) out.push_back(device);
    return out;
}

void setGroupMember(SpeakerGroup& group, const AudioDeviceInfo& device, bool on) {
    if (on) group.devices.push_back(SavedDevice::of(device));
    else std::erase_if(group.devices, [&](const SavedDevice& d) { return d.uid == device.uid; });
}

namespace {
// Trims spaces and tabs only: a line break counts as a character here.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}
} // namespace

bool canSaveSpeakerGroup(const SpeakerGroup& group) {
    return !trimSpacesAndTabs(group.name).isEmpty() && group.devices.size() >= 2;
}

SpeakerGroupEditor::SpeakerGroupEditor(AudioSwitcherStore& store, const SpeakerGroup& group, QWidget* parent)
    : QDialog(parent), m_store(&store), m_group(group) {
    setObjectName(QStringLiteral("speakerGroupEditor"));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* form = new QWidget(this);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(20, 20, 20, 20);
    formLayout->setSpacing(20);

    auto* nameSection = new FormSection(nullptr, form);
    m_name = new QLineEdit(group.name);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Desk pair"));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_group.name = text;
        refresh();
    });
    nameSection->addRow(sheetFormRow(QStringLiteral("Name"), m_name));
    formLayout->addWidget(nameSection);

    auto* header = new TextLabel(QStringLiteral("Outputs"), TextStyle::subheadline, Tone::secondary);
    header->setContentsMargins(14, 0, 14, 0);
    auto* outputs = new FormSection(header, form);
    auto* holder = new QWidget;
    m_outputs = new QVBoxLayout(holder);
    m_outputs->setContentsMargins(0, 0, 0, 0);
    m_outputs->setSpacing(12);
    outputs->addRow(holder);
    outputs->setFooter(QStringLiteral("The first one chosen keeps the time for the others."));
    formLayout->addWidget(outputs);
    column->addWidget(form);

    const auto buttons = makeSheetButtons(this, QStringLiteral("Save"));
    m_cancel = buttons.cancel;
    m_save = buttons.confirm;
    connect(m_save, &QPushButton::clicked, this, &SpeakerGroupEditor::save);
    column->addLayout(buttons.row);

    // The outputs follow the devices while the sheet is open.
    connect(&store, &AudioSwitcherStore::changed, this, &SpeakerGroupEditor::rebuildOutputs);
    rebuildOutputs();
}

ToggleSwitch* SpeakerGroupEditor::memberSwitch(const QString& uid) const {
    return findChild<ToggleSwitch*>(QStringLiteral("member:") + uid);
}

void SpeakerGroupEditor::setMember(const QString& uid, bool on) {
    if (!m_store) return;
    for (const auto& device : speakerGroupCandidates(*m_store))
        if (device.uid == uid) {
            const bool isOn = std::any_of(m_group.devices.begin(), m_group.devices.end(),
                                          [&](const SavedDevice& d) { return d.uid == uid; });
            if (isOn != on) setGroupMember(m_group, device, on);
            break;
        }
    refresh();
}

void SpeakerGroupEditor::save() {
    // Return reaches here only through the default button, which is disabled until the copy may be saved.
    if (!m_store || !canSaveSpeakerGroup(m_group)) return;
    m_store->saveGroup(m_group);
    accept();
}

void SpeakerGroupEditor::rebuildOutputs() {
    if (!m_store) return;
    const auto candidates = speakerGroupCandidates(*m_store);
    std::vector<QString> uids;
    for (const auto& d : candidates) uids.push_back(d.uid + QLatin1Char('\n') + m_store->displayName(d));
    if (uids == m_listed) return refresh();
    m_listed = uids;
    while (QLayoutItem* item = m_outputs->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const auto& device : candidates) {
        auto* toggle = new ToggleSwitch(ToggleSwitch::Size::small);
        toggle->setObjectName(QStringLiteral("member:") + device.uid);
        const QString title = m_store->displayName(device);
        toggle->setAccessibleName(title);
        const QString uid = device.uid;
        toggle->bind(Binding<bool>{[this, uid] {
                                       return std::any_of(m_group.devices.begin(), m_group.devices.end(),
                                                          [&](const SavedDevice& d) { return d.uid == uid; });
                                   },
                                   [this, uid](bool on) { setMember(uid, on); }, nullptr});
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new TextLabel(title, TextStyle::body, Tone::primary, row), 1);
        toggle->setParent(row);
        h->addWidget(toggle);
        m_outputs->addWidget(row);
    }
    relayoutUpwards(m_outputs->parentWidget());
    refresh();
}

void SpeakerGroupEditor::refresh() {
    for (auto* toggle : findChildren<ToggleSwitch*>()) toggle->refresh();
    m_save->setEnabled(canSaveSpeakerGroup(m_group));
}

} // namespace vantrel
