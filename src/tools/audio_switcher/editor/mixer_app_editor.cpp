#include "tools/audio_switcher/editor/mixer_app_editor.h"

#include "tools/audio_switcher/editor/equaliser.h"

#include "kit/ui/settings_rows.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

QString mixerStatusLine(const MixerApp& app, const AppAudioSettings& settings, bool allMuted) {
    QStringList parts;
    parts << (app.isPlaying ? QStringLiteral("Playing") : app.isRunning ? QStringLiteral("Not playing") : QStringLiteral("Not open"));
    parts << (settings.isMuted || allMuted ? QStringLiteral("Muted")
                                           : QString::number(std::lround(double(settings.volume) * 100.0)) + QLatin1Char('%'));
    if (app.isUsingMicrophone) parts << QStringLiteral("Using the microphone");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString mixerOutputDetail(const AppAudioSettings& settings, const AudioSnapshot& snapshot) {
    if (!settings.outputUID) return QStringLiteral("Plays where the Mac does.");
    if (snapshot.device(settings.outputUID)) return QStringLiteral("Plays here whatever the Mac's output is.");
    return QStringLiteral("Its output isn't connected, so it plays on the Mac's.");
}

QString mixerBalanceText(float balance) {
    const long n = std::lround(std::abs(double(balance)) * 100.0);
    if (n == 0) return QStringLiteral("Centre");
    return QString::number(n) + QStringLiteral("% ") + (balance < 0 ? QStringLiteral("left") : QStringLiteral("right"));
}

std::vector<std::pair<QString, QString>> mixerOutputEntries(const AudioSwitcherStore& store, const AppAudioSettings& settings) {
    std::vector<std::pair<QString, QString>> entries{{QStringLiteral("Mac's Output"), QString()}, {QString(), QStringLiteral("-")}};
    const auto& snap = store.snapshot();
    for (const auto& d : snap.devicesFor(AudioRoute::output)) entries.emplace_back(store.displayName(d), d.uid);
    if (settings.outputUID && !snap.device(settings.outputUID))
        entries.emplace_back(settings.outputName.value_or(QStringLiteral("Saved output")) + QStringLiteral(" (Not Connected)"),
                             *settings.outputUID);
    return entries;
}

std::pair<QString, QString> mixerMIDIRow(const AudioSwitcherStore& store, const QString& appID) {
    if (store.midiLearning() == appID) return {QStringLiteral("Move a knob or fader\u2026"), QStringLiteral("Cancel")};
    const auto& bindings = store.settings().appOptions.midiBindings;
    if (const auto it = bindings.find(appID); it != bindings.end())
        return {QStringLiteral("CC ") + QString::number(it->second.controller) + QStringLiteral(", channel ") +
                    QString::number(int(it->second.channel) + 1),
                QStringLiteral("Forget")};
    return {QStringLiteral("A knob or fader for this app's volume."), QStringLiteral("Learn MIDI Control")};
}

namespace {

QWidget* line() {
    auto* l = new QWidget;
    l->setFixedHeight(1);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, separatorColor(colorScheme(l)));
    l->setPalette(pal);
    return l;
}

QWidget* indentedLine() {
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(14, 0, 0, 0);
    h->addWidget(line());
    return holder;
}

} // namespace

MixerAppEditor::MixerAppEditor(AudioSwitcherStore& store, const MixerApp& app, QWidget* parent)
    : QWidget(parent), m_store(&store), m_app(app) {
    setObjectName(QStringLiteral("mixerAppEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* host = new QWidget;
    host->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(host);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(host);
    outer->addWidget(scroll);
    m_retry.setSingleShot(true);
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &MixerAppEditor::storeChanged);
    connect(&store, &AudioSwitcherStore::changed, this, &MixerAppEditor::storeChanged);
    rebuild();
}

void MixerAppEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardSurface{}.paint(p, QRectF(rect()), colorScheme(this));
}

void MixerAppEditor::storeChanged() {
    // A drag in progress keeps its widget; the pane catches up when the button is released.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && isVisible()) {
        m_retry.start();
        return;
    }
    rebuild();
}

void MixerAppEditor::rebuild() {
    if (!m_store) return;
    const auto settings = m_store->appSettings(m_app.id);
    const bool allMuted = m_store->settings().appOptions.allMuted;
    QByteArray state = toJson(settings).dump().c_str();
    state += allMuted ? "m" : "-";
    state += m_store->midiLearning().value_or(QStringLiteral("-")).toUtf8();
    const auto& bindings = m_store->settings().appOptions.midiBindings;
    if (const auto it = bindings.find(m_app.id); it != bindings.end()) state += QByteArray::number(it->second.controller * 16 + it->second.channel);
    for (const auto& d : m_store->snapshot().devicesFor(AudioRoute::output)) state += d.uid.toUtf8();
    if (state == m_shown) return;
    m_shown = state;
    if (m_content) {
        m_rows->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QPointer<AudioSwitcherStore> weak(m_store);
    const QString id = m_app.id;

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    auto* icon = new QLabel;
    QPixmap pixmap = m_store->appIcon(m_app, 36, 2.0);
    icon->setPixmap(pixmap);
    icon->setFixedSize(36, 36);
    icon->setScaledContents(true);
    if (!m_app.isRunning) {
        auto* e = new QGraphicsOpacityEffect(icon);
        e->setOpacity(0.5);
        icon->setGraphicsEffect(e);
    }
    header->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new TextLabel(m_app.name, TextStyle::title3, Tone::primary);
    name->setTextStyle(TextStyle::title3, QFont::DemiBold);
    name->setOneLine(Qt::ElideRight);
    texts->addWidget(name);
    auto* status = new TextLabel(mixerStatusLine(m_app, settings, allMuted), TextStyle::subheadline, Tone::secondary);
    status->setObjectName(QStringLiteral("editorStatus"));
    status->setOneLine(Qt::ElideRight);
    texts->addWidget(status);
    header->addLayout(texts, 1);
    v->addLayout(header);
    v->addWidget(line());

    m_output = new QComboBox;
    m_output->setAccessibleName(QStringLiteral("Output device"));
    m_output->setMaximumWidth(220);
    for (const auto& [title, uid] : mixerOutputEntries(*m_store, settings)) {
        if (uid == QStringLiteral("-")) m_output->insertSeparator(m_output->count());
        else m_output->addItem(title, uid);
    }
    m_output->setCurrentIndex(m_output->findData(settings.outputUID.value_or(QString())));
    QComboBox* picker = m_output;
    connect(picker, &QComboBox::activated, picker, [weak, id, picker](int index) {
        if (!weak) return;
        const QString uid = picker->itemData(index).toString();
        weak->setOutput(uid.isEmpty() ? std::nullopt : weak->snapshot().device(uid), id);
    });
    v->addWidget(new SettingsRow(QStringLiteral("Output device"), mixerOutputDetail(settings, m_store->snapshot()), false, std::nullopt, picker));
    v->addWidget(line());

    auto* eqHost = new QWidget;
    auto* eqLayout = new QVBoxLayout(eqHost);
    eqLayout->setContentsMargins(14, 12, 14, 12);
    eqLayout->addWidget(new MixerEqualizer(*m_store, id, settings.eq));
    v->addWidget(eqHost);
    v->addWidget(line());

    auto* balance = new QWidget;
    auto* bl = new QHBoxLayout(balance);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(6);
    bl->addWidget(new TextLabel(QStringLiteral("L"), TextStyle::caption, Tone::secondary));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(-100, 100);
    slider->setValue(int(std::lround(settings.balance * 100)));
    slider->setMinimumWidth(90);
    slider->setMaximumWidth(170);
    slider->setAccessibleName(QStringLiteral("Balance"));
    slider->setAccessibleDescription(mixerBalanceText(settings.balance));
    connect(slider, &QSlider::sliderMoved, slider, [weak, id](int value) {
        if (weak) weak->setBalance(float(value) / 100.0f, id);
    });
    bl->addWidget(slider);
    bl->addWidget(new TextLabel(QStringLiteral("R"), TextStyle::caption, Tone::secondary));
    v->addWidget(new SettingsRow(QStringLiteral("Balance"), mixerBalanceText(settings.balance), false, std::nullopt, balance));
    v->addWidget(indentedLine());

    auto* channels = new QComboBox;
    channels->setAccessibleName(QStringLiteral("Channels"));
    channels->addItem(QStringLiteral("Stereo"), int(ChannelMode::stereo));
    channels->addItem(QStringLiteral("Mono"), int(ChannelMode::mono));
    channels->addItem(QStringLiteral("Left and Right Swapped"), int(ChannelMode::swapped));
    channels->setCurrentIndex(int(settings.channels));
    connect(channels, &QComboBox::activated, channels, [weak, id](int index) {
        if (weak) weak->setChannels(ChannelMode(index), id);
    });
    v->addWidget(new SettingsRow(QStringLiteral("Channels"), QStringLiteral("Stereo, both sides as one, or left and right swapped."),
                                 false, std::nullopt, channels));
    v->addWidget(indentedLine());

    const auto [midiDetail, midiButton] = mixerMIDIRow(*m_store, id);
    auto* midi = new KitButton(midiButton, ButtonStyle::standard);
    midi->setObjectName(QStringLiteral("midiButton"));
    connect(midi, &QPushButton::clicked, midi, [weak, id, title = midiButton] {
        if (!weak) return;
        if (title == QStringLiteral("Cancel")) weak->cancelMIDILearning();
        else if (title == QStringLiteral("Forget")) weak->forgetMIDIBinding(id);
        else weak->startMIDILearning(id);
    });
    v->addWidget(new SettingsRow(QStringLiteral("MIDI control"), midiDetail, false, std::nullopt, midi));
    v->addWidget(line());

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(14, 10, 14, 10);
    auto* pin = new QCheckBox(QStringLiteral("Pin to top"));
    pin->setChecked(settings.isPinned);
    pin->setToolTip(QStringLiteral("Keeps ") + m_app.name + QStringLiteral(" at the top of every mixer, playing or not"));
    connect(pin, &QCheckBox::clicked, pin, [weak, id] {
        if (weak) weak->togglePin(id);
    });
    bottom->addWidget(pin);
    bottom->addStretch(1);
    auto* reset = new KitButton(QStringLiteral("Reset App"), ButtonStyle::standard);
    reset->setObjectName(QStringLiteral("resetApp"));
    reset->setEnabled(!settings.isUnchanged());
    reset->setToolTip(QStringLiteral("Back to 100%, with no mute, equaliser or output of its own"));
    connect(reset, &QPushButton::clicked, reset, [weak, id] {
        if (weak) weak->resetApp(id);
    });
    bottom->addWidget(reset);
    v->addLayout(bottom);
    v->addStretch(1);
    m_rows->addWidget(m_content);
}

QWidget* makeAudioAppEditor(AudioSwitcherStore& store, const MixerApp& app, QWidget* parent) {
    return new MixerAppEditor(store, app, parent);
}

} // namespace vantrel
