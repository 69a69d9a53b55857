#include "tools/audio_switcher/engine/audio_switcher_settings.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

SavedDevice saved(const QString& uid) { return {uid, uid + QStringLiteral(" \"quoted\""), AudioTransport::bluetooth, QStringLiteral("model")}; }

// Every kind of field set, with ids that need escaping and sort differently
// as UTF-16 and as UTF-8.
AudioSwitcherSettings richSettings() {
    AudioSwitcherSettings s;
    s.menuBarShowsName = true;
    s.effectsMode = EffectsMode::manual;
    s.favorites = {{saved("a"), AudioRoute::effects, KeyCombo{1, 0x100000, "S"}}, {saved("b"), AudioRoute::input, {}}};
    for (int i = 0; i < 3; ++i) {
        AudioPreset p;
        p.id = QUuid(QStringLiteral("{6f1c3a52-0d7e-4c1b-9a3e-00000000000%1}").arg(i));
        p.name = QStringLiteral("Setup ✓ %1").arg(i);
        p.shortcut = KeyCombo{std::uint32_t(18 + i), 0x100000, QString::number(i)};
        p.appliesWhenConnected = saved(QStringLiteral("away%1").arg(i));
        p.appliesWhenAppOpens = QStringLiteral("com.example.trigger%1").arg(i);
        if (i == 1) p.apps = std::map<QString, AppAudioSettings>{{"com.x", AppAudioSettings{.name = "X", .volume = 0.3f}}};
        s.presets.push_back(p);
    }
    s.openShortcut.reset();
    s.openShortcutCleared = true;
    s.previousOutputShortcut = KeyCombo{12, 0x180000, "Q"};
    s.previousOutput = saved("p");
    s.micMute = MicMuteRecord{{{"m", "Mic", 0.4f, std::nullopt}, {"n", "Mic 2", std::nullopt, QStringLiteral("Left")}}, kNow, {}};
    s.micRestoresWaiting = {{"w", "Waiting", 0.7f, std::nullopt}};
    const QString ids[] = {QStringLiteral("com.example.b"), QStringLiteral("com.example.a\"\\\n"), QString::fromUtf8("com.\xEF\xBD\x81"),
                           QString::fromUtf8("com.\xF0\x9F\x8E\xB5"), QStringLiteral("Z")};
    int n = 0;
    for (const QString& id : ids) {
        AppAudioSettings a{.name = id, .volume = 0.1f * float(++n), .isMuted = n % 2 == 0};
        a.eq.isOn = true;
        a.eq.gains[3] = -2.5f;
        a.outputUID = QStringLiteral("dev%1").arg(n);
        a.adjustments = n * 7;
        s.apps[id] = a;
    }
    s.appOptions.nightMode = true;
    s.appOptions.midiBindings[QStringLiteral("com.x")] = MIDIBinding{1, 7};
    s.appOptions.dialCorner = DialCorner{};
    s.devices.remembersVolumes = true;
    s.devices.volumes[QStringLiteral("dev1")] = 0.25f;
    s.devices.outputPriority = {saved("o1"), saved("o2")};
    s.devices.groups = {SpeakerGroup{QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000001}")), "Room", {saved("g1"), saved("g2")}}};
    s.devices.corrections[QStringLiteral("dev1")] = HeadphoneCorrection{"AutoEQ", -3.5f, {CorrectionFilter{}}, true};
    return s;
}

// The stored bytes are a format other versions read: this digest was taken
// from the writer before it learned to reuse unchanged parts.
TEST(AudioSwitcherSettingsEncoding, StoredBytesAreUnchanged) {
    const QByteArray bytes = richSettings().encode();
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), QByteArray("4dd85a2302a6edd62a484f7e5a677fad9c6e4e82dc98d83e9d88230d4cd6f5fc")) << bytes.toStdString();
    EXPECT_EQ(AudioSwitcherSettings::decode(bytes, kNow), richSettings());
}

// A run of edits through one encoder writes, at every step, exactly what a
// fresh encoding of that value writes.
TEST(AudioSwitcherSettingsEncoding, ReusingEncoderWritesTheSameBytes) {
    using Edit = std::function<void(AudioSwitcherSettings&)>;
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"unchanged", [](AudioSwitcherSettings&) {}},
        {"one app's volume", [](AudioSwitcherSettings& s) { s.apps[QStringLiteral("Z")].volume = 1.75f; }},
        {"the same app again", [](AudioSwitcherSettings& s) { ++s.apps[QStringLiteral("Z")].adjustments; }},
        {"an app added", [](AudioSwitcherSettings& s) { s.apps[QStringLiteral("com.example.aa")] = AppAudioSettings{.name = "AA"}; }},
        {"an app removed", [](AudioSwitcherSettings& s) { s.apps.erase(QStringLiteral("com.example.b")); }},
        {"an app's eq", [](AudioSwitcherSettings& s) { s.apps.begin()->second.eq.gains[0] = 4.0f; }},
        {"a top-level flag", [](AudioSwitcherSettings& s) { s.isOn = false; }},
        {"an optional dropped", [](AudioSwitcherSettings& s) { s.micMute.reset(); }},
        {"an optional back", [](AudioSwitcherSettings& s) { s.openShortcut = KeyCombo{3, 0x100000, "F"}; }},
        {"a setup renamed", [](AudioSwitcherSettings& s) { s.presets[1].name = QStringLiteral("Renamed"); }},
        {"the options", [](AudioSwitcherSettings& s) { s.appOptions.duckLevel = 0.55f; }},
        {"the devices", [](AudioSwitcherSettings& s) { s.devices.volumes.clear(); }},
        {"all apps gone", [](AudioSwitcherSettings& s) { s.apps.clear(); }},
        {"back to defaults", [](AudioSwitcherSettings& s) { s = AudioSwitcherSettings{}; }},
        {"rich again", [](AudioSwitcherSettings& s) { s = richSettings(); }},
    };
    AudioSwitcherSettingsEncoder encoder;
    AudioSwitcherSettings s = richSettings();
    EXPECT_EQ(encoder.encode(s), s.encode());
    for (const auto& [name, edit] : edits) {
        edit(s);
        EXPECT_EQ(encoder.encode(s), s.encode()) << name;
    }
}

} // namespace
} // namespace vantrel
