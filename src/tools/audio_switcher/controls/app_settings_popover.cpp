#include "tools/audio_switcher/controls/app_settings_popover.h"

#include "tools/audio_switcher/editor/equaliser.h"

#include "kit/ui/look.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

std::vector<std::pair<QString, QString>> popoverOutputEntries(const AudioSwitcherStore& store, const AppAudioSettings& settings) {
    std::vector<std::pair<QString, QString>> entries{{QStringLiteral("Mac's Output"), QString()}};
    const auto& snap = store.snapshot();
    for (const auto& d : snap.devicesFor(AudioRoute::output)) entries.emplace_back(store.displayName(d), d.uid);
    if (settings.outputUID && !snap.device(settings.outputUID))
        entries.emplace_back(settings.outputName.value_or(QStringLiteral("Saved output")) + QStringLiteral(" (not connected)"),
                             *settings.outputUID);
    return entries;
}

std::pair<std::optional<QString>, QString> popoverMIDIRow(const AudioSwitcherStore& store, const QString& appID) {
    if (store.midiLearning() == appID) return {QStringLiteral("Move a knob or fader\u2026"), QStringLiteral("Cancel")};
    const auto& bindings = store.settings().appOptions.midiBindings;
    if (const auto it = bindings.find(appID); it != bindings.end()) return {it->second.description(), QStringLiteral("Forget")};
    return {std::nullopt, QStringLiteral("Learn MIDI Control")};
}

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, separatorColor(colorScheme(parent)));
    line->setPalette(pal);
    return line;
}

// The label on the leading side, the control after it.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new TextLabel(label, TextStyle::body, Tone::primary, row));
    h->addStretch(1);
    control->setParent(row);
    h->addWidget(control);
    return row;
}

} // namespace

EqualizerControls::EqualizerControls(AudioSwitcherStore& store, const QString& appID, const EQSettings& eq, QWidget* parent)
    : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    QPointer<AudioSwitcherStore> weak(&store);
    auto* header = new QHBoxLayout;
    auto* on = new QCheckBox(QStringLiteral("Equaliser"), this);
    on->setObjectName(QStringLiteral("equaliserToggle"));
    on->setChecked(eq.isOn);
    connect(on, &QCheckBox::clicked, this, [weak, appID](bool checked) {
        if (weak) weak->setEQEnabled(checked, appID);
    });
    header->addWidget(on);
    header->addStretch(1);
    m_preset = new QComboBox(this);
    m_preset->setAccessibleName(QStringLiteral("Preset"));
    m_preset->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto preset : eqPresetChoices(eq)) m_preset->addItem(eqPresetTitle(preset), int(preset));
    m_preset->setCurrentIndex(m_preset->findData(int(eq.preset)));
    connect(m_preset, &QComboBox::activated, this, [weak, appID, picker = m_preset](int index) {
        if (weak) weak->setEQPreset(EQPreset(picker->itemData(index).toInt()), appID);
    });
    header->addWidget(m_preset);
    v->addLayout(header);

    auto* bandsHost = new QWidget(this);
    bandsHost->setObjectName(QStringLiteral("bandRow"));
    bandsHost->setFixedHeight(96);
    auto* bands = new QHBoxLayout(bandsHost);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(4);
    for (int i = 0; i < EQSettings::bandCount; ++i) {
        const float gain = i < int(eq.gains.size()) ? eq.gains[std::size_t(i)] : 0.0f;
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* slider = new EQBandSlider(gain, [weak, appID, i](float g) {
            if (weak) weak->setEQGain(g, i, appID);
        }, bandsHost);
        slider->setAccessibleName(EQSettings::bandLabel(i) + QStringLiteral(" hertz"));
        m_bands.push_back(slider);
        column->addWidget(slider, 1, Qt::AlignHCenter);
        auto* freq = new TextLabel(EQSettings::bandLabel(i), TextStyle::caption, Tone::secondary, bandsHost);
        freq->setFontExplicit(systemFont(9));
        freq->setAlignment(Qt::AlignCenter);
        column->addWidget(freq);
        bands->addLayout(column, 1);
    }
    if (!eq.isOn) {
        auto* dim = new QGraphicsOpacityEffect(bandsHost);
        dim->setOpacity(0.5);
        bandsHost->setGraphicsEffect(dim);
    }
    v->addWidget(bandsHost);
}

AppSettingsPopover::AppSettingsPopover(AudioSwitcherStore& store, const QString& appID, QWidget* parent)
    : QWidget(parent), m_store(&store), m_appID(appID) {
    setObjectName(QStringLiteral("appSettingsPopover"));
    setFixedWidth(360);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_retry.setSingleShot(true);
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &AppSettingsPopover::storeChanged);
    connect(&store, &AudioSwitcherStore::changed, this, &AppSettingsPopover::storeChanged);
    rebuild();
}

AppSettingsPopover* AppSettingsPopover::popUp(AudioSwitcherStore& store, const QString& appID, QWidget* anchor) {
    auto* popup = new AppSettingsPopover(store, appID, anchor);
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAutoFillBackground(true);
    popup->adjustSize();
    // Beside the button's trailing edge, kept on its screen.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width(), (anchor->height() - popup->height()) / 2));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.x() + popup->width() > area.right()) at.setX(anchor->mapToGlobal(QPoint(0, 0)).x() - popup->width());
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - popup->height())));
    }
    popup->move(at);
    popup->show();
    return popup;
}

void AppSettingsPopover::storeChanged() {
    // A drag in progress keeps its slider; the popover catches up on release.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && isVisible()) {
        m_retry.start();
        return;
    }
    rebuild();
}

void AppSettingsPopover::rebuild() {
    if (!m_store) return;
    const QString id = m_appID;
    const auto settings = m_store->appSettings(id);
    QByteArray state = toJson(settings).dump().c_str();
    state += m_store->midiLearning().value_or(QStringLiteral("-")).toUtf8();
    const auto [midiText, midiButton] = popoverMIDIRow(*m_store, id);
    state += midiText.value_or(QString()).toUtf8();
    const auto outputs = popoverOutputEntries(*m_store, settings);
    for (const auto& [title, uid] : outputs) state += (title + uid).toUtf8();
    if (m_content && state == m_shown) return;
    m_shown = state;
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    QPointer<AudioSwitcherStore> weak(m_store);
    m_content = new QWidget(this);
    auto* v = new QVBoxLayout(m_content);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(12);

    auto* title = new TextLabel(settings.name.isEmpty() ? id : settings.name, TextStyle::headline, Tone::primary, m_content);
    title->setObjectName(QStringLiteral("popoverTitle"));
    title->setOneLine(Qt::ElideRight);
    v->addWidget(title);

    m_output = new QComboBox;
    m_output->setAccessibleName(QStringLiteral("Play through"));
    m_output->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& [text, uid] : outputs) m_output->addItem(text, uid);
    m_output->setCurrentIndex(m_output->findData(settings.outputUID.value_or(QString())));
    connect(m_output, &QComboBox::activated, m_output, [weak, id, picker = m_output](int index) {
        if (!weak) return;
        const QString uid = picker->itemData(index).toString();
        if (uid.isEmpty()) {
            weak->setOutput(std::nullopt, id);
        } else if (const auto device = weak->snapshot().device(uid)) {
            weak->setOutput(*device, id);
        }
    });
    v->addWidget(labelledRow(QStringLiteral("Play through"), m_output, m_content));
    v->addWidget(divider(m_content));

    m_eq = new EqualizerControls(*m_store, id, settings.eq, m_content);
    v->addWidget(m_eq);
    v->addWidget(divider(m_content));

    auto* balance = new QWidget;
    auto* bl = new QHBoxLayout(balance);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(6);
    bl->addWidget(new TextLabel(QStringLiteral("L"), TextStyle::caption, Tone::secondary, balance), 0, Qt::AlignVCenter);
    auto* slider = new QSlider(Qt::Horizontal, balance);
    slider->setObjectName(QStringLiteral("balanceSlider"));
    slider->setRange(-100, 100);
    slider->setValue(int(std::lround(settings.balance * 100)));
    slider->setFixedWidth(150);
    slider->setAccessibleName(QStringLiteral("Balance"));
    connect(slider, &QSlider::valueChanged, slider, [weak, id](int value) {
        if (weak) weak->setBalance(float(value) / 100.0f, id);
    });
    bl->addWidget(slider, 0, Qt::AlignVCenter);
    bl->addWidget(new TextLabel(QStringLiteral("R"), TextStyle::caption, Tone::secondary, balance), 0, Qt::AlignVCenter);
    v->addWidget(labelledRow(QStringLiteral("Balance"), balance, m_content));

    auto* channels = new QComboBox;
    channels->setAccessibleName(QStringLiteral("Channels"));
    channels->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    channels->addItem(QStringLiteral("Stereo"), int(ChannelMode::stereo));
    channels->addItem(QStringLiteral("Mono"), int(ChannelMode::mono));
    channels->addItem(QStringLiteral("Left and Right Swapped"), int(ChannelMode::swapped));
    channels->setCurrentIndex(int(settings.channels));
    connect(channels, &QComboBox::activated, channels, [weak, id](int index) {
        if (weak) weak->setChannels(ChannelMode(index), id);
    });
    v->addWidget(labelledRow(QStringLiteral("Channels"), channels, m_content));

    auto* midi = new QWidget;
    auto* ml = new QHBoxLayout(midi);
    ml->setContentsMargins(0, 0, 0, 0);
    if (midiText) {
        auto* text = new TextLabel(*midiText, TextStyle::body, Tone::secondary, midi);
        text->setObjectName(QStringLiteral("midiText"));
        ml->addWidget(text, 0, Qt::AlignVCenter);
    }
    auto* midiAction = new KitButton(midiButton, ButtonStyle::standard, midi);
    midiAction->setObjectName(QStringLiteral("midiButton"));
    connect(midiAction, &QPushButton::clicked, midiAction, [weak, id, title = midiButton] {
        if (!weak) return;
        if (title == QStringLiteral("Cancel")) weak->cancelMIDILearning();
        else if (title == QStringLiteral("Forget")) weak->forgetMIDIBinding(id);
        else weak->startMIDILearning(id);
    });
    ml->addWidget(midiAction, 0, Qt::AlignVCenter);
    v->addWidget(labelledRow(QStringLiteral("MIDI"), midi, m_content));
    v->addWidget(divider(m_content));

    auto* bottom = new QHBoxLayout;
    auto* pin = new QCheckBox(QStringLiteral("Pin to top"), m_content);
    pin->setChecked(settings.isPinned);
    connect(pin, &QCheckBox::clicked, pin, [weak, id] {
        if (weak) weak->togglePin(id);
    });
    bottom->addWidget(pin);
    bottom->addStretch(1);
    auto* reset = new KitButton(QStringLiteral("Reset"), ButtonStyle::standard, m_content);
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setEnabled(!settings.isUnchanged());
    connect(reset, &QPushButton::clicked, reset, [weak, id] {
        if (weak) weak->resetApp(id);
    });
    bottom->addWidget(reset);
    v->addLayout(bottom);

    m_column->addWidget(m_content);
    m_content->show();
    if (isWindow() && isVisible()) adjustSize();
}

} // namespace vantrel
