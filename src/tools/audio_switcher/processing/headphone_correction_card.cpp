#include "tools/audio_switcher/processing/headphone_correction_card.h"

#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/processing/sound_processing_section.h"

#include "platform/permissions/system_permissions.h"

#include "kit/ui/shell_cards.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace vantrel {

QString correctionSummary(const HeadphoneCorrection& c) {
    const QString filters = c.filters.size() == 1 ? QStringLiteral("1 filter") : QString::number(c.filters.size()) + QStringLiteral(" filters");
    char preamp[32];
    std::snprintf(preamp, sizeof preamp, "%.1f", double(c.preamp)); // the C library's rounding, halves to even
    return c.name + QStringLiteral(": ") + filters + QStringLiteral(", preamp ") + QString::fromLatin1(preamp) +
           QStringLiteral(" dB \u00B7 ") + (c.isOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

std::optional<AudioDeviceInfo> correctionOutput(const AudioSwitcherStore& store) {
    const auto& snap = store.snapshot();
    const auto it = snap.defaults.find(AudioRoute::output);
    if (it == snap.defaults.end()) return std::nullopt;
    for (const auto& d : snap.devices)
        if (d.uid == it->second) return d;
    return std::nullopt;
}

QString otherCorrectionNames(const AudioSwitcherStore& store) {
    const auto output = correctionOutput(store);
    QStringList names;
    for (const auto& [uid, correction] : store.settings().devices.corrections) {
        if (output && uid == output->uid) continue;
        QString name = correction.name;
        for (const auto& d : store.snapshot().devices)
            if (d.uid == uid) {
                name = store.displayName(d);
                break;
            }
        names << name;
    }
    // Plain code-point order, letter case counting.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    return names.join(QStringLiteral(", "));
}

HeadphoneCorrectionCard::HeadphoneCorrectionCard(AudioSwitcherStore& store, QWidget* parent)
    : ProcessingCardFrame(parent), m_store(&store) {
    setObjectName(QStringLiteral("correctionCard"));
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TintedIcon(QStringLiteral("headphones"), audioControlColor(), 30, this), 0, Qt::AlignVCenter);
    auto* title = new TextLabel(QStringLiteral("Headphone Correction"), TextStyle::body, Tone::primary, this);
    title->setTextStyle(TextStyle::body, QFont::DemiBold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title, 1, Qt::AlignVCenter);
    header->addSpacing(8);
    m_switch = new ToggleSwitch(ToggleSwitch::Size::small, this);
    QPointer<AudioSwitcherStore> weak(&store);
    QPointer<HeadphoneCorrectionCard> self(this);
    m_switch->bind(Binding<bool>{[weak] {
                                     if (!weak) return false;
                                     const auto output = correctionOutput(*weak);
                                     if (!output) return false;
                                     const auto& all = weak->settings().devices.corrections;
                                     const auto it = all.find(output->uid);
                                     return it != all.end() && it->second.isOn;
                                 },
                                 [self](bool on) {
                                     if (self) self->switchCorrection(on);
                                 },
                                 &store});
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    column()->addLayout(header);
    auto* detail = new TextLabel(QStringLiteral("Evens out a pair of headphones with its AutoEQ profile, for all sound from this Mac."),
                                 TextStyle::callout, Tone::secondary, this);
    detail->setWraps(true);
    column()->addWidget(detail);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column()->addLayout(m_body);
    chooseFile = [this](const QString& message) -> std::optional<QString> {
        QFileDialog dialog(window(), message);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("Plain text (*.txt)"), QStringLiteral("Text (*.txt *.text)")});
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("File:"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };
    connect(&store, &AudioSwitcherStore::changed, this, &HeadphoneCorrectionCard::refresh);
    refresh();
}

std::vector<KitButton*> HeadphoneCorrectionCard::buttons() const {
    std::vector<KitButton*> out;
    if (!m_content) return out;
    for (KitButton* b : m_content->findChildren<KitButton*>())
        if (!m_problemRow || !m_problemRow->isAncestorOf(b)) out.push_back(b);
    return out;
}

void HeadphoneCorrectionCard::importProfile() {
    if (!m_store) return;
    const auto output = correctionOutput(*m_store);
    if (!output || !chooseFile) return;
    const auto path = chooseFile(QStringLiteral("Choose an AutoEQ ParametricEQ.txt for ") + output->name + QLatin1Char('.'));
    if (!path || path->isEmpty() || !m_store) return;
    m_store->importCorrection(*path, *output);
}

void HeadphoneCorrectionCard::removeProfile() {
    if (!m_store) return;
    const auto output = correctionOutput(*m_store);
    if (!output) return;
    auto s = m_store->settings();
    if (s.devices.corrections.erase(output->uid) == 0) return;
    m_store->setSettings(s);
}

void HeadphoneCorrectionCard::switchCorrection(bool on) {
    if (!m_store) return;
    if (!m_store->supportsAppAudio()) {
        m_store->setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::unsupported, {}});
        m_switch->refresh();
        return;
    }
    const auto state = systemAudioAccessFromText(m_store->readSystemAudioAccess()).value_or(SystemAudioAccess::notAsked);
    m_store->setSystemAudioState(state);
    if (const auto output = correctionOutput(*m_store)) {
        auto s = m_store->settings();
        const auto it = s.devices.corrections.find(output->uid);
        if (it != s.devices.corrections.end() && it->second.isOn != on) {
            it->second.isOn = on;
            m_store->setSettings(s);
        }
    }
    if (!m_store) return;
    if (state == SystemAudioAccess::denied) m_store->setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::denied, {}});
    else if (state == SystemAudioAccess::notAsked) m_store->requestAppAudioPermission();
    m_switch->refresh();
}

void HeadphoneCorrectionCard::refresh() {
    if (!m_store) return;
    const auto output = correctionOutput(*m_store);
    const auto& all = m_store->settings().devices.corrections;
    std::optional<HeadphoneCorrection> correction;
    if (output)
        if (const auto it = all.find(output->uid); it != all.end()) correction = it->second;
    const auto state = m_store->systemAudioState();
    const bool showsProblem = m_store->supportsAppAudio() && correction && correction->isOn && state && *state != SystemAudioAccess::granted;
    const QString others = otherCorrectionNames(*m_store);

    m_switch->setVisible(output && correction);
    if (output) m_switch->setAccessibleName(QStringLiteral("Correct ") + m_store->displayName(*output));
    m_switch->refresh();

    // Built again only when what it shows changed.
    QStringList key{output ? output->uid + u'|' + m_store->displayName(*output) : QStringLiteral("-"),
                    correction ? correctionSummary(*correction) : QStringLiteral("-"), showsProblem ? QString::number(int(*state)) : QString(),
                    QString::number(int(m_store->settings().isOn)), others};
    const QString shown = key.join(QChar(0x1F));
    if (m_content && shown == m_shown) return;
    m_shown = shown;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_problemRow = nullptr;
    m_content = new QWidget(this);
    auto* v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    if (showsProblem) {
        const AppAudioProblem problem{*state == SystemAudioAccess::denied ? AppAudioProblem::Kind::denied : AppAudioProblem::Kind::needsPermission, {}};
        m_problemRow = new AppAudioProblemRow(*m_store, problem, true, processingProblemMessage(), m_content);
        v->addWidget(m_problemRow);
    }
    if (output) {
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* name = new TextLabel(m_store->displayName(*output), TextStyle::body, Tone::primary, m_content);
        name->setObjectName(QStringLiteral("correctionOutput"));
        name->setOneLine(Qt::ElideRight);
        names->addWidget(name);
        auto* summary = new TextLabel(correction ? correctionSummary(*correction) : QStringLiteral("No correction profile"),
                                      TextStyle::caption, Tone::secondary, m_content);
        summary->setObjectName(QStringLiteral("correctionSummary"));
        summary->setWraps(true);
        names->addWidget(summary);
        v->addLayout(names);
        auto* buttons = new QHBoxLayout;
        QPointer<HeadphoneCorrectionCard> self(this);
        auto button = [&](const QString& title, std::function<void(HeadphoneCorrectionCard&)> action) {
            auto* b = new KitButton(title, ButtonStyle::standard, m_content);
            connect(b, &QPushButton::clicked, this, [self, action] {
                if (self) action(*self);
            });
            buttons->addWidget(b);
        };
        if (correction) {
            button(QStringLiteral("Choose Another File\u2026"), [](HeadphoneCorrectionCard& c) { c.importProfile(); });
            button(QStringLiteral("Remove"), [](HeadphoneCorrectionCard& c) { c.removeProfile(); });
        } else {
            button(QStringLiteral("Import AutoEQ File\u2026"), [](HeadphoneCorrectionCard& c) { c.importProfile(); });
        }
        buttons->addStretch(1);
        v->addLayout(buttons);
        if (!correction)
            v->addWidget(makeProcessingNote(
                QStringLiteral("Choose the ParametricEQ.txt for your headphones from AutoEQ. It's used whenever this output is."), m_content));
    } else {
        auto* none = new TextLabel(m_store->settings().isOn ? QStringLiteral("No output is connected.")
                                                            : QStringLiteral("Turn on Audio Control to see the output in use."),
                                   TextStyle::callout, Tone::secondary, m_content);
        none->setObjectName(QStringLiteral("correctionNone"));
        none->setWraps(true);
        v->addWidget(none);
    }
    if (!others.isEmpty()) {
        auto* note = makeProcessingNote(QStringLiteral("Saved for other outputs: ") + others, m_content);
        note->setObjectName(QStringLiteral("correctionOthers"));
        v->addWidget(note);
    }
    m_body->addWidget(m_content);
    m_content->show();
}

} // namespace vantrel
