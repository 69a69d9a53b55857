#include "tools/audio_switcher/engine/mic_mute_session.h"

#include "kit/base/clock.h"
#include "tools/audio_switcher/engine/audio_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
using Reason = MicMuteRecord::Unmuted::Reason;
using K = MicMuteOutcome::Kind;
const QString dot = QStringLiteral(" \u00B7 ");

AudioDeviceInfo mic(const char* uid, const char* name, AudioTransport t = AudioTransport::usb) {
    AudioDeviceInfo d;
    d.uid = QString::fromLatin1(uid);
    d.name = QString::fromLatin1(name);
    d.transport = t;
    d.inputStreams = 1;
    return d;
}

TEST(MicMuteRecord, CountsOutcomesAndSummaries) {
    using C = MicMuteRecord::Change;
    using U = MicMuteRecord::Unmuted;
    struct Case {
        std::vector<C> changes;
        std::vector<U> notMuted;
        int count;
        MicMuteRecord::Outcome outcome;
        QString summary;
    };
    const C x{QStringLiteral("X"), QStringLiteral("Desk Mic"), std::nullopt, std::nullopt};
    const C y{QStringLiteral("Y"), QStringLiteral("Other"), 0.5f, std::nullopt};
    const Case cases[] = {
        {{}, {}, 0, MicMuteRecord::Outcome::allMuted, QStringLiteral("Microphones muted")},
        {{x, y}, {}, 2, MicMuteRecord::Outcome::allMuted, QStringLiteral("2 microphones muted")},
        {{x}, {{QStringLiteral("X"), QStringLiteral("Desk Mic"), std::nullopt, Reason::stillOn}}, 0, MicMuteRecord::Outcome::noneMuted,
         QStringLiteral("0 microphones muted") + dot + QStringLiteral("Desk Mic is still on")},
        {{x, y}, {{QStringLiteral("Z"), QStringLiteral("USB Mic"), std::nullopt, Reason::cantMute}}, 2, MicMuteRecord::Outcome::partlyMuted,
         QStringLiteral("2 microphones muted") + dot + QStringLiteral("USB Mic can't be muted")},
        {{x, y}, {{QStringLiteral("A"), QStringLiteral("A"), std::nullopt, Reason::stillOn}, {QStringLiteral("B"), QStringLiteral("B"), std::nullopt, Reason::stillOn}},
         2, MicMuteRecord::Outcome::partlyMuted, QStringLiteral("2 microphones muted") + dot + QStringLiteral("A, B are still on")},
        {{x}, {{std::nullopt, QStringLiteral("Mic"), QStringLiteral("Mic (USB)"), Reason::unchecked}}, 0, MicMuteRecord::Outcome::stateUnknown,
         QStringLiteral("0 microphones muted") + dot + QStringLiteral("Mic (USB) couldn't be checked")},
    };
    for (const Case& c : cases) {
        const MicMuteRecord r{c.changes, QDateTime(), c.notMuted};
        EXPECT_EQ(r.mutedCount(), c.count) << c.summary.toStdString();
        EXPECT_EQ(r.outcome(), c.outcome) << c.summary.toStdString();
        EXPECT_EQ(r.summaryText(), c.summary);
    }
}

TEST(MicMuteRecord, ReadsTheOlderFormAndFailsWhole) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    auto r = micMuteRecordFromJson(Json::parse(R"({"changes": [{"uid": "1", "name": "Mic"}], "since": 0, "couldNotMute": ["Mic", "Mic", "Cam"]})"), now);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->notMuted.size(), 3u);
    EXPECT_EQ(r->notMuted[0], (MicMuteRecord::Unmuted{std::nullopt, QStringLiteral("Mic"), std::nullopt, Reason::unchecked}));
    EXPECT_EQ(r->notMuted[1].reason, Reason::cantMute);
    EXPECT_EQ(r->notMuted[2].name, QStringLiteral("Cam"));
    EXPECT_EQ(r->since, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

    r = micMuteRecordFromJson(Json::parse(R"({"notMuted": [], "couldNotMute": ["A"]})"), now);
    EXPECT_TRUE(r->notMuted.empty());
    EXPECT_EQ(r->since, now);
    r = micMuteRecordFromJson(Json::parse(R"({"notMuted": [{}]})"), now);
    EXPECT_EQ(r->notMuted.front(), (MicMuteRecord::Unmuted{std::nullopt, QStringLiteral("A microphone"), std::nullopt, Reason::unchecked}));
    for (const char* bad : {R"({"changes": [{"uid": "1"}]})", R"({"changes": [{"uid": "1", "name": "M", "previousVolume": "0.5"}]})",
                            R"({"changes": 3})", "[]"})
        EXPECT_EQ(micMuteRecordFromJson(Json::parse(bad), now), std::nullopt) << bad;

    const MicMuteRecord full{{{QStringLiteral("u"), QStringLiteral("Mic"), 0.25f, QStringLiteral("Mic (1)")}},
                             fromReferenceSeconds(12.5),
                             {{QStringLiteral("v"), QStringLiteral("Cam"), std::nullopt, Reason::stillOn}}};
    const Json written = toJson(full);
    EXPECT_EQ(written["couldNotMute"], Json::array({"Cam"}));
    EXPECT_EQ(micMuteRecordFromJson(written, now), full);
}

TEST(MicMuteRecord, FillsMissingUIDsOnlyWhenCertain) {
    MicMuteRecord r{{}, QDateTime(), {{std::nullopt, QStringLiteral("USB Mic"), std::nullopt, Reason::cantMute}}};
    EXPECT_FALSE(r.fillMissingUIDs({mic("a", "USB Mic"), mic("b", "USB Mic")}));
    EXPECT_TRUE(r.fillMissingUIDs({mic("a", "USB Mic")}));
    EXPECT_EQ(r.notMuted.front().uid, QStringLiteral("a"));
    MicMuteRecord held{{}, QDateTime(), {{QStringLiteral("a"), QStringLiteral("X"), std::nullopt, Reason::stillOn},
                                         {std::nullopt, QStringLiteral("USB Mic"), std::nullopt, Reason::cantMute}}};
    EXPECT_FALSE(held.fillMissingUIDs({mic("a", "USB Mic")}));
}

TEST(MicMuteOutcome, Sentences) {
    const auto a = mic("a", "A"), b = mic("b", "B"), usb = mic("u", "USB Mic");
    using R = MicReading;
    struct Case {
        std::vector<AudioDeviceInfo> mics;
        std::vector<QString> failed;
        std::map<QString, MicReading> readings;
        K kind;
        QString text;
    };
    const Case cases[] = {
        {{a, b}, {}, {{"a", R::silent}, {"b", R::silent}}, K::muted, QStringLiteral("All 2 microphones muted")},
        {{mic("m", "MacBook Pro Microphone")}, {}, {{"m", R::silent}}, K::muted, QStringLiteral("MacBook Pro Microphone muted")},
        {{a, b, usb}, {QStringLiteral("u")}, {{"a", R::silent}, {"b", R::silent}, {"u", R::live}}, K::partlyMuted,
         QStringLiteral("2 microphones muted") + dot + QStringLiteral("USB Mic can't be muted")},
        {{a, b}, {}, {{"a", R::live}, {"b", R::live}}, K::notMuted, QStringLiteral("No microphone was muted") + dot + QStringLiteral("A, B are still on")},
        {{a, b}, {}, {{"a", R::live}, {"b", R::silent}}, K::partlyMuted, QStringLiteral("1 microphone muted") + dot + QStringLiteral("A is still on")},
        {{a}, {}, {{"a", R::unreadable}}, K::unavailable, QStringLiteral("Couldn't check the microphones") + dot + QStringLiteral("They may not be muted")},
        {{a, usb}, {QStringLiteral("u")}, {{"a", R::unreadable}, {"u", R::live}}, K::unavailable,
         QStringLiteral("Couldn't check the microphones") + dot + QStringLiteral("They may not be muted")},
        {{a}, {QStringLiteral("a")}, {{"a", R::silent}}, K::muted, QStringLiteral("A muted")},
        {{mic("x", "Mic", AudioTransport::usb), mic("y", "Mic", AudioTransport::bluetooth)}, {}, {{"x", R::live}, {"y", R::live}}, K::notMuted,
         QStringLiteral("No microphone was muted") + dot + QStringLiteral("Mic (USB), Mic (Bluetooth) are still on")},
    };
    for (const Case& c : cases) {
        const auto o = muteOutcome(c.mics, c.failed, c.readings, false);
        EXPECT_EQ(o.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(o.text, c.text);
    }
    EXPECT_EQ(muteOutcome({}, {}, {}, true).text, QStringLiteral("No microphones connected") + dot + QStringLiteral("Any you connect will be muted"));
    EXPECT_EQ(muteOutcome({}, {}, {}, false).kind, K::noMicrophones);
}

TEST(MicMuteOutcome, RestoreSentences) {
    using C = MicMuteRecord::Change;
    const C a{QStringLiteral("a"), QStringLiteral("A"), std::nullopt, std::nullopt};
    const C b{QStringLiteral("b"), QStringLiteral("B"), std::nullopt, std::nullopt};
    const C usb{QStringLiteral("u"), QStringLiteral("USB Mic"), 0.5f, std::nullopt};
    using R = MicReading;
    EXPECT_EQ(restoreOutcome({}, {}).text, QStringLiteral("Mute All Microphones off"));
    EXPECT_EQ(restoreOutcome({a, b, usb}, {{"a", R::live}, {"b", R::live}, {"u", R::live}}).text, QStringLiteral("3 microphones back on"));
    EXPECT_EQ(restoreOutcome({C{QStringLiteral("d"), QStringLiteral("Desk Mic"), {}, {}}}, {{"d", R::live}}).text, QStringLiteral("Desk Mic back on"));
    auto o = restoreOutcome({usb, a}, {{"a", R::live}});
    EXPECT_EQ(o.kind, K::partlyRestored);
    EXPECT_EQ(o.text, QStringLiteral("1 microphone back on") + dot + QStringLiteral("USB Mic isn't connected"));
    o = restoreOutcome({a, b}, {});
    EXPECT_EQ(o.kind, K::notRestored);
    EXPECT_EQ(o.text, QStringLiteral("No microphone was turned back on") + dot + QStringLiteral("A, B aren't connected"));
    EXPECT_EQ(restoreOutcome({C{QStringLiteral("m"), QStringLiteral("Mic"), {}, {}}}, {{"m", R::silent}}).text,
              QStringLiteral("No microphone was turned back on") + dot + QStringLiteral("Mic is still muted"));
    EXPECT_EQ(restoreOutcome({a}, {{"a", R::unreadable}}).kind, K::restoreUnavailable);
    const auto labels = restoreLabels({C{QStringLiteral("z"), QStringLiteral("Mic"), {}, {}}, C{QStringLiteral("y"), QStringLiteral("Mic"), {}, {}}});
    EXPECT_EQ(labels.at(QStringLiteral("y")), QStringLiteral("Mic (1)"));
    EXPECT_EQ(labels.at(QStringLiteral("z")), QStringLiteral("Mic (2)"));
}

TEST(MicrophoneLabels, TellApartSharedNames) {
    auto l = microphoneLabels({mic("b", "Mic", AudioTransport::usb), mic("a", "Mic", AudioTransport::usb), mic("c", "Mic", AudioTransport::bluetooth),
                               mic("d", "Solo")});
    EXPECT_EQ(l.at(QStringLiteral("a")), QStringLiteral("Mic (USB 1)"));
    EXPECT_EQ(l.at(QStringLiteral("b")), QStringLiteral("Mic (USB 2)"));
    EXPECT_EQ(l.at(QStringLiteral("c")), QStringLiteral("Mic (Bluetooth)"));
    EXPECT_EQ(l.count(QStringLiteral("d")), 0u);
    l = microphoneLabels({mic("b", "Mic"), mic("a", "Mic")});
    EXPECT_EQ(l.at(QStringLiteral("a")), QStringLiteral("Mic (1)"));
    l = microphoneLabels({mic("b", "Mic", AudioTransport::bluetooth), mic("a", "Mic", AudioTransport::bluetoothLE)});
    EXPECT_EQ(l.at(QStringLiteral("a")), QStringLiteral("Mic (1)")); // both are "Bluetooth"
}

struct MuteOps : ::testing::Test {
    testing::SimMachine m{Json{{"devices",
                                {{{"uid", "plain"}, {"name", "Plain"}, {"inputChannels", 1}, {"input", {{"volume", 0.7}, {"volumeControl", "main"}}}},
                                 {{"uid", "stubborn"}, {"name", "Stubborn"}, {"inputChannels", 1},
                                  {"input", {{"volume", 0.7}, {"volumeControl", "main"}, {"muteSettable", true}}}},
                                 {{"uid", "split"}, {"name", "Split"}, {"inputChannels", 2},
                                  {"input", {{"volume", 0.6}, {"volumeControl", "main"}, {"muteControl", "channels"}}}},
                                 {{"uid", "stuck"}, {"name", "Stuck"}, {"inputChannels", 1},
                                  {"input", {{"volume", 0.5}, {"volumeSettable", false}, {"muteSettable", false}, {"volumeControl", "main"}}}},
                                 {{"uid", "quiet"}, {"name", "Quiet"}, {"inputChannels", 1},
                                  {"input", {{"volume", 0.0}, {"volumeControl", "main"}, {"muteControl", "none"}}}}}}}};
    CoreAudioHardware hw{m.audio};
    MicMuteOperations ops{hw, nullptr};
    std::vector<AudioDeviceInfo> devices() const {
        std::vector<AudioDeviceInfo> out;
        for (AudioObjectID id : hw.audioObjectIDs(audio::systemObject, audio::devices)) out.push_back(*hw.deviceInfo(id));
        return out;
    }
};

TEST_F(MuteOps, MuteControlFirstThenVolumeAndAPartialRefusalIsUndone) {
    m.audio.setFault(QStringLiteral("stubborn"), {audio::mute, audio::scopeInput, 0}, SimAudio::Fault::writeFails);
    m.audio.setFault(QStringLiteral("split"), {audio::mute, audio::scopeInput, 2}, SimAudio::Fault::writeFails);
    const MuteResult r = ops.muteInputs(devices());
    ASSERT_EQ(r.changes.size(), 3u);
    EXPECT_EQ(r.changes[0], (MicMuteRecord::Change{QStringLiteral("plain"), QStringLiteral("Plain"), std::nullopt, std::nullopt}));
    EXPECT_EQ(r.changes[1].uid, QStringLiteral("stubborn"));
    EXPECT_FLOAT_EQ(*r.changes[1].previousVolume, 0.7f);
    EXPECT_EQ(r.changes[2].uid, QStringLiteral("split"));
    EXPECT_FLOAT_EQ(*r.changes[2].previousVolume, 0.6f);
    // Channel 1 took the mute, channel 2 refused: channel 1 is given back before the volume path.
    EXPECT_EQ(m.audio.channelMutes(QStringLiteral("split"), true), (std::vector<bool>{false, false}));
    EXPECT_EQ(r.failed, std::vector<QString>{QStringLiteral("stuck")});
    EXPECT_EQ(m.audio.mainVolume(QStringLiteral("quiet"), true), 0.0f); // already silent: untouched, not failed

    ops.restoreInputs(r.changes);
    EXPECT_EQ(m.audio.isMuted(QStringLiteral("plain"), true), false);
    EXPECT_FLOAT_EQ(*m.audio.mainVolume(QStringLiteral("split"), true), 0.6f);
    EXPECT_EQ(m.audio.channelMutes(QStringLiteral("split"), true), (std::vector<bool>{false, false})); // whole again
}

TEST_F(MuteOps, RestoreIfStillSilentLeavesATurnedUpMicrophone) {
    const MuteResult r = ops.muteInputs(devices());
    m.audio.setLevel(QStringLiteral("plain"), true, 0.4f, false);
    const auto found = ops.restoreInputsIfStillSilent({r.changes[0], {QStringLiteral("gone"), QStringLiteral("Gone"), {}, {}}});
    EXPECT_EQ(found, std::set<QString>{QStringLiteral("plain")});
    EXPECT_FLOAT_EQ(*m.audio.mainVolume(QStringLiteral("plain"), true), 0.4f);
}

TEST_F(MuteOps, ReadingsSettleWithWaitsAndSkipsAreNotRead) {
    std::vector<double> slept;
    MicMuteOperations sleepy(hw, [&](double s) { slept.push_back(s); });
    const auto list = devices();
    std::vector<MicToRead> mics = {{QStringLiteral("plain"), list[0].objectID, false}, {QStringLiteral("stuck"), list[3].objectID, true}};
    auto readings = sleepy.readMicrophones(mics, false, {0.1, 0.2, 0.3});
    EXPECT_EQ(readings.at(QStringLiteral("plain")), MicReading::live);
    EXPECT_EQ(readings.count(QStringLiteral("stuck")), 0u);
    EXPECT_EQ(slept, (std::vector<double>{0.1, 0.2, 0.3}));
    slept.clear();
    readings = sleepy.readMicrophones(mics, false, {});
    EXPECT_TRUE(slept.empty());
}

struct SessionTest : ::testing::Test {
    testing::SimMachine m{Json{{"devices", {testing::microphone("m1", "Desk Mic"), testing::microphone("m2", "USB Mic", "usb")}}}};
    CoreAudioHardware hw{m.audio};
    MicMuteSession session{m.audio, m.loop, m.queue, nullptr};
    std::optional<MicMuteRecord> stored;
    std::vector<MicMuteRecord::Change> waiting;
    std::vector<MicMuteOutcome> reports;

    void SetUp() override {
        session.record = [this] { return stored; };
        session.setRecord = [this](std::optional<MicMuteRecord> r) { stored = std::move(r); };
        session.waiting = [this] { return waiting; };
        session.setWaiting = [this](std::vector<MicMuteRecord::Change> w) { waiting = std::move(w); };
        session.report = [this](MicMuteOutcome o) { reports.push_back(std::move(o)); };
    }
    std::vector<AudioDeviceInfo> mics() const {
        std::vector<AudioDeviceInfo> out;
        for (AudioObjectID id : hw.audioObjectIDs(audio::systemObject, audio::devices)) out.push_back(*hw.deviceInfo(id));
        return out;
    }
};

TEST_F(SessionTest, MuteBeforeTheDevicesAreKnownTouchesNothing) {
    session.mute(mics(), false, false);
    m.loop.runPending();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, QStringLiteral("Couldn't read the microphones, so none were muted"));
    EXPECT_FALSE(stored);
    EXPECT_EQ(m.audio.writeCount(audio::mute), 0);
}

TEST_F(SessionTest, MuteThenRestoreGivesEverythingBack) {
    session.mute(mics(), true, false);
    EXPECT_TRUE(stored); // on at once
    m.loop.runPending();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, QStringLiteral("All 2 microphones muted"));
    EXPECT_EQ(stored->changes.size(), 2u);
    m.audio.unplug(QStringLiteral("m2"));
    session.restore();
    EXPECT_FALSE(stored);
    m.loop.runPending();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].text, QStringLiteral("1 microphone back on") + dot + QStringLiteral("USB Mic isn't connected"));
    ASSERT_EQ(waiting.size(), 1u);
    // Back while the feature is off: its mute is given back and it leaves the waiting list.
    m.audio.plug(testing::microphone("m2", "USB Mic", "usb"));
    m.audio.setLevel(QStringLiteral("m2"), true, std::nullopt, true);
    const auto plan = MicMuteSession::planReconnects(stored, waiting, false, std::nullopt, mics());
    ASSERT_EQ(plan.toRestore.size(), 1u);
    session.restoreWaiting(plan.toRestore);
    m.loop.runPending();
    EXPECT_TRUE(waiting.empty());
    EXPECT_EQ(m.audio.isMuted(QStringLiteral("m2"), true), false);
}

TEST_F(SessionTest, OnAndOffBeforeTheMuteFinishedReportsOnlyTheRestore) {
    session.mute(mics(), true, false);
    session.restore();
    m.loop.runPending();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, K::restored);
    EXPECT_EQ(m.audio.isMuted(QStringLiteral("m1"), true), false);
    EXPECT_EQ(m.audio.isMuted(QStringLiteral("m2"), true), false);
    EXPECT_TRUE(session.isIdle());
}

TEST_F(SessionTest, ReconnectPlans) {
    MicMuteRecord record{{{QStringLiteral("m1"), QStringLiteral("Desk Mic"), {}, {}}}, QDateTime(), {}};
    auto now = mics();
    auto before = now;
    before[0].objectID += 1000; // reconnected under a new id
    auto plan = MicMuteSession::planReconnects(record, {}, true, before, now);
    ASSERT_EQ(plan.toRemute.size(), 1u);
    ASSERT_EQ(plan.toMute.size(), 1u);
    EXPECT_EQ(plan.toMute[0].uid, QStringLiteral("m2"));
    plan = MicMuteSession::planReconnects(record, {}, false, now, now);
    EXPECT_TRUE(plan.toRemute.empty());
    EXPECT_TRUE(plan.toMute.empty());
}

} // namespace
} // namespace vantrel
