// The per-app editor and equaliser on the store double: texts, mappings and
// the curve as tables, the controls' calls, and screenshots.
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/editor/equaliser.h"
#include "tools/audio_switcher/editor/mixer_app_editor.h"

#include "kit/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;
using testing::shootAt;

TEST(Equaliser, ValueLabelsAndSteps) {
    const std::pair<float, const char*> labels[] = {{6, "+6"}, {2.5f, "+2.5"}, {-3, "\u22123"}, {0.04f, "0"}, {-0.04f, "0"}, {12, "+12"}};
    for (const auto& [gain, text] : labels) EXPECT_EQ(eqValueLabel(gain), QString::fromUtf8(text)) << gain;
    EXPECT_EQ(eqAccessibilityValue(-3), QStringLiteral("-3.0 decibels"));
    EXPECT_FLOAT_EQ(eqStepUp(11.5f), 12.0f);
    EXPECT_FLOAT_EQ(eqStepUp(12.0f), 12.0f);
    EXPECT_FLOAT_EQ(eqStepDown(-12.0f), -12.0f);
}

TEST(Equaliser, SliderMappingTable) {
    // g = 24 (1 − y/H) − 12, on a slider 240 high: y = (12 − g) · 10.
    const std::pair<double, float> cases[] = {{0, 12}, {240, -12}, {-30, 12}, {300, -12}, {116, 0},   // g 0.4 → 0
                                              {87, 3.5f}, {88, 3.0f}, {126, -0.5f}, {115, 0}, {114, 0.5f}};    // 3.3 → 3.5, 3.2 → 3.0; 0.6 is no longer 0
    for (const auto& [y, gain] : cases) EXPECT_FLOAT_EQ(eqSliderGain(y, 240), gain) << y;
    EXPECT_DOUBLE_EQ(eqKnobY(12, 100), 0.0);
    EXPECT_DOUBLE_EQ(eqKnobY(-12, 100), 100.0);
    EXPECT_DOUBLE_EQ(eqKnobY(0, 100), 50.0);
}

TEST(Equaliser, CurvePoints) {
    std::vector<float> gains(10, 0.0f);
    gains[0] = 12;
    gains[9] = -12;
    const auto points = eqCurvePoints(gains, 366, 56, 4); // columns 33 wide
    ASSERT_EQ(points.size(), 10u);
    EXPECT_DOUBLE_EQ(points[0].x(), 16.5);
    EXPECT_DOUBLE_EQ(points[1].x(), 16.5 + 37);
    EXPECT_DOUBLE_EQ(points[0].y(), 4.0);
    EXPECT_DOUBLE_EQ(points[5].y(), 28.0);
    EXPECT_DOUBLE_EQ(points[9].y(), 52.0);
    const auto path = eqCurvePath(points, 366);
    EXPECT_EQ(path.elementAt(0).x, 0.0);
    EXPECT_EQ(path.currentPosition(), QPointF(366, 52));
    // All flat: the curve lies on the zero line.
    const auto flat = eqCurvePath(eqCurvePoints(std::vector<float>(10, 0.0f), 364, 56, 4), 364);
    EXPECT_DOUBLE_EQ(flat.boundingRect().height(), 0.0);
    EXPECT_TRUE(eqCurvePath({QPointF(1, 1)}, 10).isEmpty());
}

TEST(Equaliser, ResetAndPresetChoices) {
    EQSettings eq;
    EXPECT_FALSE(eqResetEnabled(eq));
    eq.isOn = true;
    EXPECT_TRUE(eqResetEnabled(eq));
    eq.isOn = false;
    eq.gains[2] = 0.5f;
    EXPECT_TRUE(eqResetEnabled(eq));
    EXPECT_EQ(eqPresetChoices(eq).size(), 10u);
    eq.preset = EQPreset::custom;
    EXPECT_EQ(eqPresetChoices(eq).back(), EQPreset::custom);
}

MixerApp safari() {
    MixerApp a;
    a.id = QStringLiteral("com.apple.Safari");
    a.name = QStringLiteral("Safari");
    a.isRunning = true;
    a.isPlaying = true;
    return a;
}

TEST(MixerAppEditor, TextsTable) {
    AppAudioSettings s;
    auto app = safari();
    EXPECT_EQ(mixerStatusLine(app, s, false), QStringLiteral("Playing \u00B7 100%"));
    s.volume = 0.8f;
    app.isPlaying = false;
    app.isUsingMicrophone = true;
    EXPECT_EQ(mixerStatusLine(app, s, false), QStringLiteral("Not playing \u00B7 80% \u00B7 Using the microphone"));
    app.isRunning = false;
    app.isUsingMicrophone = false;
    EXPECT_EQ(mixerStatusLine(app, s, true), QStringLiteral("Not open \u00B7 Muted"));
    const std::pair<float, const char*> balances[] = {{-0.004f, "Centre"}, {-0.3f, "30% left"}, {1.0f, "100% right"}, {0.0f, "Centre"}};
    for (const auto& [b, text] : balances) EXPECT_EQ(mixerBalanceText(b), QString::fromLatin1(text)) << b;

    AudioStoreDouble store;
    store.loadMachine();
    EXPECT_EQ(mixerOutputDetail(s, store.snap), QStringLiteral("Plays where the Mac does."));
    s.outputUID = QStringLiteral("bt");
    EXPECT_EQ(mixerOutputDetail(s, store.snap), QStringLiteral("Plays here whatever the Mac's output is."));
    s.outputUID = QStringLiteral("gone");
    EXPECT_EQ(mixerOutputDetail(s, store.snap), QStringLiteral("Its output isn't connected, so it plays on the Mac's."));
    const auto entries = mixerOutputEntries(store, s);
    EXPECT_EQ(entries.front().first, QStringLiteral("Mac's Output"));
    EXPECT_EQ(entries.back(), std::make_pair(QStringLiteral("Saved output (Not Connected)"), QStringLiteral("gone")));
    EXPECT_EQ(entries.size(), 2u + 3u + 1u);

    EXPECT_EQ(mixerMIDIRow(store, app.id).second, QStringLiteral("Learn MIDI Control"));
    store.learning = QStringLiteral("other");
    store.s.appOptions.midiBindings[app.id] = {0, 7};
    EXPECT_EQ(mixerMIDIRow(store, app.id), std::make_pair(QStringLiteral("CC 7, channel 1"), QStringLiteral("Forget")));
    store.learning = app.id;
    EXPECT_EQ(mixerMIDIRow(store, app.id).second, QStringLiteral("Cancel"));
}

TEST(MixerAppEditor, ControlsCallTheStoreAndRedraw) {
    AudioStoreDouble store;
    store.loadMachine();
    MixerAppEditor editor(store, safari());
    editor.resize(520, 800);
    editor.show();
    QApplication::processEvents();
    EXPECT_FALSE(editor.findChild<KitButton*>(QStringLiteral("resetApp"))->isEnabled());
    // Choosing an output, then the Mac's output again.
    QComboBox* out = editor.outputPicker();
    const int bt = out->findData(QStringLiteral("bt"));
    out->setCurrentIndex(bt);
    Q_EMIT out->activated(bt);
    EXPECT_EQ(store.calls.last(), QStringLiteral("output bt com.apple.Safari"));
    QApplication::processEvents();
    EXPECT_TRUE(editor.findChild<KitButton*>(QStringLiteral("resetApp"))->isEnabled());
    out = editor.outputPicker();
    Q_EMIT out->activated(0);
    EXPECT_EQ(store.calls.last(), QStringLiteral("output - com.apple.Safari"));
    // A preset, then a band: the picker lists Custom last and selects it.
    auto* eq = editor.findChild<MixerEqualizer*>();
    Q_EMIT eq->presetPicker()->activated(1);
    EXPECT_EQ(store.s.apps[QStringLiteral("com.apple.Safari")].eq.preset, EQPreset::bassBoost);
    QApplication::processEvents();
    eq = editor.findChild<MixerEqualizer*>();
    EXPECT_TRUE(eq->onSwitch()->isChecked());
    eq->bands()[3]->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(eq->bands()[3], &up);
    QApplication::processEvents();
    eq = editor.findChild<MixerEqualizer*>();
    EXPECT_EQ(eq->presetPicker()->currentText(), eqPresetTitle(EQPreset::custom));
    EXPECT_EQ(eq->presetPicker()->count(), 11);
    eq->resetButton()->click();
    EXPECT_EQ(store.s.apps[QStringLiteral("com.apple.Safari")].eq, EQSettings{});
    auto* midi = editor.findChild<KitButton*>(QStringLiteral("midiButton"));
    midi->click();
    EXPECT_EQ(store.learning, QStringLiteral("com.apple.Safari"));
    shootAt(&editor, 520, QStringLiteral("audio-page-appMixer-editor-learning-midi"), 820);
}

TEST(MixerAppEditor, Screenshots) {
    AudioStoreDouble store;
    store.loadMachine();
    auto& s = store.entry(QStringLiteral("com.apple.Safari"));
    s.volume = 1.2f;
    s.eq.isOn = true;
    s.eq.preset = EQPreset::vocal;
    s.eq.gains = eqPresetGains(EQPreset::vocal);
    s.balance = -0.3f;
    s.outputUID = QStringLiteral("gone");
    s.outputName = QStringLiteral("Old DAC");
    MixerApp app = safari();
    app.isUsingMicrophone = true;
    MixerAppEditor editor(store, app);
    shootAt(&editor, 520, QStringLiteral("audio-page-appMixer-editor"), 820);
    AudioStoreDouble plain;
    plain.loadMachine();
    MixerAppEditor off(plain, safari());
    shootAt(&off, 520, QStringLiteral("audio-page-appMixer-editor-defaults"), 820);
}

} // namespace
} // namespace vantrel
