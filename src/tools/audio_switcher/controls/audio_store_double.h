#pragma once

// A store double for the page, panel and control tests: plain fields in,
// every operation recorded as one line in `calls` (and a few applied).

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include "platform/permissions/system_permissions.h"

#include "kit/testing/test_environment.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <cmath>
#include <set>

namespace vantrel::testing {

// Lays the widget out at a width, shows it offscreen and saves it under `name`.
inline void shootAt(QWidget* widget, int width, const QString& name, int height = 0) {
    widget->setPalette(makePalette(ColorScheme::light));
    widget->setAutoFillBackground(true);
    widget->show();
    QApplication::processEvents();
    if (widget->layout()) widget->layout()->activate();
    const int h = height > 0 ? height : widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    widget->resize(width, std::max(h, widget->minimumSizeHint().height()));
    QApplication::processEvents();
    widget->grab().save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline AudioDeviceInfo audioDevice(const char* uid, const char* name, AudioTransport t, int outs, int ins) {
    AudioDeviceInfo d;
    d.uid = QString::fromLatin1(uid);
    d.name = QString::fromUtf8(name);
    d.transport = t;
    d.outputStreams = outs;
    d.inputStreams = ins;
    return d;
}

class AudioStoreDouble : public AudioSwitcherStore {
public:
    AudioSwitcherSettings s;
    AudioSnapshot snap;
    bool running = true;
    std::map<QString, QString> problems;
    std::optional<AppAudioProblem> problem;
    bool appAudio = true;
    std::optional<AudioPreset> current;
    std::map<AudioRoute, std::vector<DeviceRowModel>> missing;
    std::vector<MixerApp> playing, remembered;
    std::map<AudioRoute, QString> pend;
    std::optional<AudioNotice> noticeValue;
    void setNoticeText(const QString& text) {
        AudioNotice notice;
        notice.text = text;
        noticeValue = notice;
    }
    std::optional<QString> micText;
    int adjusted = 0;
    std::optional<QString> callWarning;
    QString effectsSummary = QStringLiteral("Follows Output");
    std::optional<QString> effectsNoteText;
    bool canMoveAlerts = false;
    std::map<QString, float> meters;
    std::optional<QUuid> running_;
    std::vector<MicUse> mics;
    std::optional<QString> systemAudio;
    bool accessibility = true;
    std::optional<QString> learning;
    std::map<QString, QString> names;
    std::set<DialCorner> hotCorners;
    std::optional<PartialConfirmation> partial;
    std::optional<SystemAudioAccess> systemAudioRead;
    int systemAudioNotices = 0; // times a fresh read was announced
    std::optional<QString> chosenCorrection; // the last file imported
    int mixers = 0, openings = 0;
    bool panelOpen = false;
    mutable QStringList calls;

    void loadMachine() {
        snap.devices = {audioDevice("spk", "MacBook Pro Speakers", AudioTransport::builtIn, 2, 0),
                        audioDevice("bt", "AirPods Pro", AudioTransport::bluetooth, 2, 1),
                        audioDevice("usb", "Studio Display Speakers", AudioTransport::usb, 2, 0),
                        audioDevice("mic", "MacBook Pro Microphone", AudioTransport::builtIn, 0, 1),
                        audioDevice("usbmic", "Yeti Stereo Microphone", AudioTransport::usb, 0, 1)};
        snap.defaults = {{AudioRoute::output, "spk"}, {AudioRoute::input, "mic"}, {AudioRoute::effects, "spk"}};
        snap.outputLevels.volume = 0.5f;
        snap.outputLevels.volumeSettable = true;
        snap.outputLevels.isMuted = false;
        snap.outputLevels.muteSettable = true;
        snap.inputLevels.volume = 0.75f;
        snap.inputLevels.volumeSettable = true;
        snap.inputLevels.isMuted = false;
        snap.inputLevels.muteSettable = true;
        snap.isLoaded = true;
    }
    void emitChanged() { Q_EMIT changed(); }

    const AudioSwitcherSettings& settings() const override { return s; }
    const AudioSnapshot& snapshot() const override { return snap; }
    bool isRunning() const override { return running; }
    const std::map<QString, QString>& shortcutProblems() const override { return problems; }
    std::optional<AppAudioProblem> appAudioProblem() const override { return problem; }
    bool supportsAppAudio() const override { return appAudio; }
    std::optional<AudioPreset> currentSetup() const override { return current; }
    QString displayName(const AudioDeviceInfo& d) const override { return d.name; }
    QString displayName(const SavedDevice& d) const override { return d.name; }
    std::vector<DeviceRowModel> deviceRows(AudioRoute route, const std::optional<QString>& pinned) const override {
        calls << QStringLiteral("rows %1 %2").arg(int(route)).arg(pinned.value_or(QStringLiteral("-")));
        std::vector<DeviceRowModel> rows;
        for (const auto& d : snap.devicesFor(route)) rows.push_back({DeviceRowModel::Kind::available, d, {}, {}});
        if (auto it = missing.find(route); it != missing.end()) rows.insert(rows.end(), it->second.begin(), it->second.end());
        return rows;
    }
    void select(const QString& uid, AudioRoute route, bool) override {
        calls << QStringLiteral("select %1 %2").arg(uid).arg(int(route));
    }
    void muteMicrophones() override {
        calls << QStringLiteral("mute");
        s.micMute = MicMuteRecord{};
        Q_EMIT changed();
    }
    void restoreMicrophones() override {
        calls << QStringLiteral("restore");
        s.micMute.reset();
        Q_EMIT changed();
    }
    void applySetup(const AudioPreset& p, bool) override { calls << QStringLiteral("apply ") + p.name; }
    std::vector<MixerApp> mixerApps(bool includeRemembered) const override {
        auto out = playing;
        if (includeRemembered) out.insert(out.end(), remembered.begin(), remembered.end());
        return out;
    }
    int visibleMixers() const override { return mixers; }
    void setVisibleMixers(int count) override { mixers = count; }
    void mixerAppeared() override { ++mixers; }
    void setAllAppsMuted(bool muted) override {
        calls << QStringLiteral("allMuted %1").arg(muted);
        s.appOptions.allMuted = muted;
        Q_EMIT changed();
    }
    void resetAllApps() override { calls << QStringLiteral("resetAll"); }
    void toggleMute(const QString& id) override { calls << QStringLiteral("toggle ") + id; }
    void setVolume(float v, const QString& id) override { calls << QStringLiteral("volume %1 %2").arg(v).arg(id); }
    void panelDidOpen() override {
        ++openings;
        panelOpen = true;
    }
    void setPanelOpen(bool open) override { panelOpen = open; }
    MenuEntry appSoundMenu() override { return MenuEntry::submenu(QStringLiteral("Apps"), {}); }
    QWidget* makePanel() override { return new QLabel(QStringLiteral("panel")); }
    QWidget* makeAppEditor(const MixerApp& app) override { return new QLabel(QStringLiteral("Editor of ") + app.name); }
    QWidget* makeVolumeBar(const MixerApp&, bool) override { return nullptr; }
    QWidget* makeProblemRow(const AppAudioProblem&) override { return nullptr; }
    QPixmap appIcon(const MixerApp&, double points, qreal dpr) const override {
        return symbolPixmap(QStringLiteral("app"), points, QColor(0x55, 0x55, 0x66), dpr);
    }

    void setSettings(const AudioSwitcherSettings& settings) override {
        calls << QStringLiteral("settings");
        s = settings;
        Q_EMIT changed();
    }
    const std::map<AudioRoute, QString>& pending() const override { return pend; }
    const std::optional<AudioNotice>& notice() const override { return noticeValue; }
    void clearNotice() override {
        calls << QStringLiteral("clearNotice");
        noticeValue.reset();
        Q_EMIT changed();
    }
    void setVolume(float v, AudioDirection d) override { calls << QStringLiteral("level %1 %2").arg(v).arg(int(d)); }
    void setMuted(bool m, AudioDirection d) override { calls << QStringLiteral("muted %1 %2").arg(m).arg(int(d)); }
    void toggleFavorite(const AudioDeviceInfo& d, AudioRoute r) override {
        calls << QStringLiteral("toggleFavorite %1 %2").arg(d.uid).arg(int(r));
    }
    void removeFavorite(const QString& id) override { calls << QStringLiteral("removeFavorite ") + id; }
    void moveFavorite(const QString& id, int by) override { calls << QStringLiteral("moveFavorite %1 %2").arg(id).arg(by); }
    void replaceSavedDevice(const SavedDevice& saved, const AudioDeviceInfo& d) override {
        calls << QStringLiteral("replace %1 %2").arg(saved.uid, d.uid);
    }
    std::optional<QString> shortcutProblem(const KeyCombo& combo, const QString& key) const override {
        calls << QStringLiteral("check ") + key;
        if (combo.keyCode == 0) return QStringLiteral("taken");
        return std::nullopt;
    }
    void registerShortcuts() override { calls << QStringLiteral("register"); }
    void unregisterShortcuts() override { calls << QStringLiteral("unregister"); }
    std::optional<QString> micStatusText() const override { return micText; }
    int adjustedAppCount() const override { return adjusted; }
    std::optional<QString> callQualityWarning() const override { return callWarning; }
    QString effectsDeviceSummary() const override { return effectsSummary; }
    void setEffectsMode(EffectsMode mode) override {
        calls << QStringLiteral("effectsMode %1").arg(int(mode));
        s.effectsMode = mode;
        Q_EMIT changed();
    }
    std::optional<QString> effectsNote() const override { return effectsNoteText; }
    bool canMoveAlertsToOutput() const override { return canMoveAlerts; }
    void openSoundSettings() override { calls << QStringLiteral("soundSettings"); }
    void showPanel() override { calls << QStringLiteral("showPanel"); }
    void closePanel() override { calls << QStringLiteral("closePanel"); }
    int panelOpenings() const override { return openings; }
    bool isPanelOpen() const override { return panelOpen; }
    void openPage() override { calls << QStringLiteral("openPage"); }
    void togglePin(const QString& id) override { calls << QStringLiteral("pin ") + id; }
    void resetApp(const QString& id) override { calls << QStringLiteral("resetApp ") + id; }
    void retryAppAudio() override { calls << QStringLiteral("retry"); }
    void requestAppAudioPermission() override { calls << QStringLiteral("askPermission"); }
    void openAppAudioPrivacySettings() override { calls << QStringLiteral("privacySettings"); }
    std::optional<QUuid> runningSetup() const override { return running_; }
    const std::optional<PartialConfirmation>& partialConfirmation() const override { return partial; }
    void clearPartialConfirmation() override {
        calls << QStringLiteral("clearPartial");
        partial.reset();
        Q_EMIT changed();
    }
    void applyConfirmed(const AudioPreset& setup, const PresetPlan&) override {
        calls << QStringLiteral("applyConfirmed ") + setup.name;
        partial.reset();
        Q_EMIT changed();
    }
    const std::vector<MicUse>& micLog() const override { return mics; }
    std::optional<QString> readSystemAudioAccess() const override { return systemAudio; }
    bool hasAccessibility() const override { return accessibility; }
    void openAccessibilitySettings() override { calls << QStringLiteral("accessibilitySettings"); }
    void requestEventPostingAccess() override { calls << QStringLiteral("askPostEvents"); }
    void setNightMode(bool on) override {
        calls << QStringLiteral("night %1").arg(on);
        s.appOptions.nightMode = on;
        Q_EMIT changed();
    }
    void setLoudnessMatch(bool on) override {
        calls << QStringLiteral("loudness %1").arg(on);
        s.appOptions.loudnessMatch = on;
        Q_EMIT changed();
    }
    void setDucksDuringCalls(bool on) override {
        calls << QStringLiteral("ducking %1").arg(on);
        s.appOptions.ducksDuringCalls = on;
        Q_EMIT changed();
    }
    std::optional<SystemAudioAccess> systemAudioState() const override { return systemAudioRead; }
    void setSystemAudioState(SystemAudioAccess state) override {
        if (systemAudioRead == state) return;
        systemAudioRead = state;
        ++systemAudioNotices;
        Q_EMIT changed();
    }
    void setAppAudioProblem(std::optional<AppAudioProblem> p) override {
        calls << QStringLiteral("problem %1").arg(p ? int(p->kind) : -1);
        if (problem == p) return;
        problem = p;
        Q_EMIT changed();
    }
    void importCorrection(const QString& path, const AudioDeviceInfo& d) override {
        calls << QStringLiteral("import %1 %2").arg(path, d.uid);
        chosenCorrection = path;
    }
    std::optional<QString> midiLearning() const override { return learning; }
    void cancelMIDILearning() override {
        calls << QStringLiteral("cancelLearning");
        learning.reset();
        Q_EMIT changed();
    }
    void forgetMIDIBinding(const QString& id) override { calls << QStringLiteral("forget ") + id; }
    QString appName(const QString& id) const override {
        auto it = names.find(id);
        return it == names.end() ? id : it->second;
    }
    bool hasHotCorner(DialCorner corner) const override { return hotCorners.count(corner) > 0; }
    AppAudioSettings appSettings(const QString& id) const override {
        if (auto it = s.apps.find(id); it != s.apps.end()) return it->second;
        AppAudioSettings fresh;
        fresh.name = appName(id);
        return fresh;
    }
    AppAudioSettings& entry(const QString& id) {
        auto it = s.apps.find(id);
        if (it == s.apps.end()) it = s.apps.emplace(id, appSettings(id)).first;
        return it->second;
    }
    void setOutput(const std::optional<AudioDeviceInfo>& d, const QString& id) override {
        calls << QStringLiteral("output %1 %2").arg(d ? d->uid : QStringLiteral("-"), id);
        entry(id).outputUID = d ? std::optional(d->uid) : std::nullopt;
        entry(id).outputName = d ? std::optional(d->name) : std::nullopt;
        Q_EMIT changed();
    }
    void setBalance(float b, const QString& id) override {
        calls << QStringLiteral("balance %1 %2").arg(b).arg(id);
        entry(id).balance = std::abs(b) < 0.05f ? 0.0f : b;
        Q_EMIT changed();
    }
    void setChannels(ChannelMode m, const QString& id) override {
        calls << QStringLiteral("channels %1 %2").arg(int(m)).arg(id);
        entry(id).channels = m;
        Q_EMIT changed();
    }
    void startMIDILearning(const QString& id) override {
        calls << QStringLiteral("learn ") + id;
        learning = id;
        Q_EMIT changed();
    }
    void setEQPreset(EQPreset p, const QString& id) override {
        calls << QStringLiteral("preset %1 %2").arg(int(p)).arg(id);
        auto& eq = entry(id).eq;
        eq.preset = p;
        eq.isOn = true;
        eq.gains = eqPresetGains(p);
        Q_EMIT changed();
    }
    void setEQEnabled(bool on, const QString& id) override {
        calls << QStringLiteral("eqOn %1 %2").arg(on).arg(id);
        entry(id).eq.isOn = on;
        Q_EMIT changed();
    }
    void setEQGain(float g, int band, const QString& id) override {
        calls << QStringLiteral("gain %1 %2 %3").arg(g).arg(band).arg(id);
        auto& eq = entry(id).eq;
        eq.gains[std::size_t(band)] = g;
        eq.preset = EQPreset::custom;
        eq.isOn = true;
        Q_EMIT changed();
    }
    void resetEqualizer(const QString& id) override {
        calls << QStringLiteral("resetEQ ") + id;
        if (auto it = s.apps.find(id); it != s.apps.end()) it->second.eq = EQSettings{};
        Q_EMIT changed();
    }
    QString uniqueSetupName(const QString& base) const override {
        auto taken = [this](const QString& name) {
            for (const auto& p : s.presets)
                if (p.name.compare(name, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        if (!taken(base)) return base;
        for (int n = 2;; ++n)
            if (!taken(base + QLatin1Char(' ') + QString::number(n))) return base + QLatin1Char(' ') + QString::number(n);
    }
    AudioPreset setupFromCurrentDevices(const QString& name) const override {
        AudioPreset p;
        p.name = name;
        if (auto d = snap.defaultDevice(AudioRoute::output)) p.output = SavedDevice::of(*d);
        if (auto d = snap.defaultDevice(AudioRoute::input)) p.input = SavedDevice::of(*d);
        return p;
    }
    void deleteSetup(const QUuid& id) override {
        calls << QStringLiteral("deleteSetup");
        std::erase_if(s.presets, [&](const AudioPreset& p) { return p.id == id; });
        Q_EMIT changed();
    }
    void moveSetup(const QUuid&, int by) override { calls << QStringLiteral("moveSetup %1").arg(by); }
    std::optional<float> meterLevel(const QString& id) const override {
        auto it = meters.find(id);
        return it == meters.end() ? std::nullopt : std::optional(it->second);
    }
};

} // namespace vantrel::testing
