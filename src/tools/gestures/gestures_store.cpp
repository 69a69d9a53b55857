#include "tools/gestures/gestures_store.h"

#include "kit/base/clock.h"
#include "kit/services/touch/trackpad_monitor.h"
#include "platform/audio/audio_hardware.h"
#include "platform/input/event_taps.h"
#include "platform/input/pointer_monitor.h"
#include "platform/permissions/system_permissions.h"
#include "platform/platform.h"
#include "platform/power/power_sources.h"
#include "platform/process/process_runner.h"
#include "platform/windows/window_server.h"
#include "tools/gestures/trackpad_engine.h"

#include <QRegularExpression>
#include <QUrl>

namespace vantrel {

QStringList parseShortcutList(const QByteArray& output) {
    const QString text = QString::fromUtf8(output);
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList out;
    for (QString piece : text.split(breaks, Qt::SkipEmptyParts)) {
        // Tabs and space separators only; line breaks were the split.
        qsizetype start = 0, end = piece.size();
        auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
        while (start < end && blank(piece[start])) ++start;
        while (end > start && blank(piece[end - 1])) --end;
        if (end > start) out << piece.mid(start, end - start);
    }
    return out;
}

void listShortcuts(ProcessRunner& runner, std::function<void(QStringList)> done) {
    ProcessRequest request;
    request.program = QString::fromLatin1(kShortcutsProgram);
    request.arguments = {QStringLiteral("list")};
    request.timeout = kShortcutListTimeout;
    const auto handle = runner.start(request, [done](const ProcessResult& result) {
        if (result.failedToStart || result.timedOut || result.cancelled) done({});
        else done(parseShortcutList(result.standardOutput));
    });
    if (handle == 0) done({});
}

void runShortcut(ProcessRunner& runner, const QString& name) {
    ProcessRequest request;
    request.program = QString::fromLatin1(kShortcutsProgram);
    request.arguments = {QStringLiteral("run"), name};
    request.timeout = kShortcutRunTimeout;
    runner.start(request, [](const ProcessResult&) {});
}

namespace {

TrackpadSystem systemOf(Platform& p, MainLoop& loop, MultitouchBridge& bridge, TrackpadGesturesStore::AudioHooks audioTool) {
    TrackpadSystem s;
    s.nudgeAppVolume = std::move(audioTool.nudgeAppVolume);
    s.cycleOutput = std::move(audioTool.cycleOutput);
    const Clock* clock = &loop.clock();
    EventTaps* taps = p.eventTaps;
    PointerMonitor* pointer = p.pointer;
    AudioHardware* audio = p.audio;
    s.taps = taps;
    s.cursor = p.cursor;
    s.loop = &loop;
    s.uptime = [clock] { return clock->uptime(); };
    s.pointer = [taps, pointer]() -> std::optional<QPointF> {
        if (!pointer || !taps || !taps->canCreateEvents()) return std::nullopt;
        return pointer->globalMouseLocation();
    };
    s.outputVolume = [audio]() -> std::optional<float> {
        if (!audio) return std::nullopt;
        AudioObjectID device = 0;
        std::uint32_t size = sizeof(device);
        if (audio->propertyData(audio::systemObject, {audio::defaultOutputDevice}, size, &device) != audio::noError ||
            device == 0)
            return std::nullopt;
        const AudioPropertyAddress volume{audio::virtualMainVolume, audio::scopeOutput, audio::elementMain};
        if (!audio->hasProperty(device, volume)) return std::nullopt;
        float value = 0;
        size = sizeof(value);
        if (audio->propertyData(device, volume, size, &value) != audio::noError) return std::nullopt;
        return value;
    };
    s.actuate = [&bridge](std::uint64_t device, std::int32_t actuation) { return bridge.actuate(device, actuation); };
    return s;
}

} // namespace

TrackpadGesturesStore::TrackpadGesturesStore(Platform& platform, MainLoop& loop, TrackpadMonitor& monitor, AudioHooks audio,
                                             QObject* parent)
    : QObject(parent), m_platform(platform), m_loop(loop), m_monitor(monitor),
      m_settings(platform.defaults ? TrackpadGesturesSettings::load(*platform.defaults) : TrackpadGesturesSettings{}),
      m_hasAccess(platform.permissions && platform.permissions->isAccessibilityTrusted()),
      m_engine(std::make_shared<TrackpadEngine>(systemOf(platform, loop, monitor.bridge(), std::move(audio)))) {
    std::weak_ptr<bool> alive = m_alive;
    if (platform.windowServer) {
        const auto front = platform.windowServer->frontmostApplication();
        if (front) {
            m_frontBundle = front->bundleIdentifier;
            m_frontName = front->name;
        }
    }
    m_engine->setHandlers(
        [this, alive](Corner corner) {
            if (!alive.expired()) perform(corner);
        },
        [this, alive](std::vector<Touch> touches) {
            if (!alive.expired()) showPreview(touches);
        });
    m_monitor.onChange = [this, alive] {
        if (!alive.expired()) apply();
    };
    if (platform.windowServer)
        m_appObserver = platform.windowServer->addActivationObserver([this, alive](const RunningApplication& app) {
            if (!alive.expired()) frontAppChanged(app);
        });
    apply();
}

TrackpadGesturesStore::~TrackpadGesturesStore() {
    m_alive.reset();
    m_monitor.onChange = nullptr;
    if (m_platform.windowServer && m_appObserver) m_platform.windowServer->removeActivationObserver(m_appObserver);
    if (!m_touchListener.isNull()) m_monitor.bridge().removeListener(m_touchListener);
    m_engine->setActive(false);
    m_engine->pointerGuard().stop();
}

const std::vector<TrackpadDevice>& TrackpadGesturesStore::devices() const { return m_monitor.devices(); }

bool TrackpadGesturesStore::hasBattery() const {
    return m_platform.power && m_platform.power->battery().has_value();
}

void TrackpadGesturesStore::setSettings(const TrackpadGesturesSettings& settings) {
    if (settings == m_settings) return;
    m_settings = settings;
    Q_EMIT changed();
    if (m_platform.defaults) m_settings.save(*m_platform.defaults);
    apply();
}

void TrackpadGesturesStore::setOn(bool on) {
    auto s = m_settings;
    s.isOn = on;
    setSettings(s);
}

void TrackpadGesturesStore::setSuspended(bool suspended) {
    if (suspended == m_suspended) return;
    m_suspended = suspended;
    Q_EMIT changed();
    apply();
}

bool TrackpadGesturesStore::shouldRun() const { return m_settings.isOn && m_hasAccess && !m_monitor.devices().empty(); }

bool TrackpadGesturesStore::isRunning() const { return m_engine->isActive(); }

void TrackpadGesturesStore::apply() {
    bool notify = false;
    std::optional<QString> paused;
    if (m_frontBundle && !m_frontBundle->isEmpty() && m_settings.quietApps.contains(*m_frontBundle))
        paused = m_frontName.isEmpty() ? QStringLiteral("This app") : m_frontName;
    if (paused != m_pausedFor) {
        m_pausedFor = paused;
        notify = true;
    }
    m_engine->configure(m_settings.edgeConfig(), m_settings.haptics, m_settings.freezeCursor);
    m_engine->setDevices(m_monitor.devices());
    const bool toRun = shouldRun() && !m_pausedFor && !m_suspended;
    bool started = false;
    PointerGuard& guard = m_engine->pointerGuard();
    if (toRun) {
        started = guard.start();
        if (!started) {
            if (m_hasAccess) notify = true;
            m_hasAccess = false;
            guard.stop();
        }
    } else {
        guard.stop();
    }
    m_engine->setActive(started);
    m_engine->setWantsPreview(m_previewViewers > 0);
    MultitouchBridge& bridge = m_monitor.bridge();
    if (started || m_previewViewers > 0) {
        if (m_touchListener.isNull()) {
            std::weak_ptr<TrackpadEngine> engine = m_engine;
            m_touchListener = bridge.addListener([engine](const TouchFrame& frame) {
                if (auto e = engine.lock()) e->handle(frame);
            });
        }
    } else if (!m_touchListener.isNull()) {
        bridge.removeListener(m_touchListener);
        m_touchListener = QUuid();
    }
    if (notify) Q_EMIT changed();
}

void TrackpadGesturesStore::refreshAccess() {
    const bool trusted = m_platform.permissions && m_platform.permissions->isAccessibilityTrusted();
    if (trusted == m_hasAccess) return;
    m_hasAccess = trusted;
    Q_EMIT changed();
    apply();
}

void TrackpadGesturesStore::turnOnAndAskForAccess() {
    setOn(true);
    if (m_platform.permissions) {
        m_platform.permissions->requestPostEventAccess();
        m_platform.permissions->openSettingsPane(
            QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
    }
}

void TrackpadGesturesStore::swapEdges() {
    const SideAction left = m_settings.leftEdge, right = m_settings.rightEdge;
    auto s = m_settings;
    s.leftEdge = right;
    setSettings(s);
    s = m_settings;
    s.rightEdge = left;
    setSettings(s);
}

void TrackpadGesturesStore::refreshShortcutNames() {
    if (!m_platform.processes) return;
    std::weak_ptr<bool> alive = m_alive;
    listShortcuts(*m_platform.processes, [this, alive](QStringList names) {
        if (alive.expired() || names == m_shortcutNames) return;
        m_shortcutNames = names;
        Q_EMIT changed();
    });
}

void TrackpadGesturesStore::beginPreview() {
    ++m_previewViewers;
    apply();
}

void TrackpadGesturesStore::endPreview() {
    m_previewViewers = std::max(0, m_previewViewers - 1);
    if (m_previewViewers == 0 && !m_previewTouches.empty()) {
        m_previewTouches.clear();
        Q_EMIT previewChanged();
    }
    apply();
}

void TrackpadGesturesStore::showPreview(const std::vector<Touch>& touches) {
    if (m_previewViewers <= 0 || touches == m_previewTouches) return;
    m_previewTouches = touches;
    Q_EMIT previewChanged();
}

void TrackpadGesturesStore::frontAppChanged(const std::optional<RunningApplication>& app) {
    m_frontBundle = app ? std::optional<QString>(app->bundleIdentifier) : std::nullopt;
    m_frontName = app ? app->name : QString();
    apply();
}

void TrackpadGesturesStore::openShortcutsApp() {
    if (m_platform.windowServer)
        m_platform.windowServer->openURL(QUrl::fromLocalFile(QStringLiteral("/System/Applications/Shortcuts.app")));
}

void TrackpadGesturesStore::perform(Corner corner) {
    const CornerSetting setting = m_settings.corner(corner);
    auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (setting.action) {
    case CornerAction::none: return;
    case CornerAction::playPause: m_engine->keys().post(TrackpadKey::playPause, false); return;
    case CornerAction::mute: m_engine->keys().post(TrackpadKey::mute, false); return;
    case CornerAction::missionControl:
        if (m_platform.windowServer)
            m_platform.windowServer->openURL(QUrl::fromLocalFile(QStringLiteral("/System/Applications/Mission Control.app")));
        return;
    case CornerAction::captureArea: call(captureArea); return;
    case CornerAction::copyText: call(copyText); return;
    case CornerAction::lockScreen: m_engine->keys().postLockScreenShortcut(); return;
    case CornerAction::keyboardSounds: call(toggleKeyboardSounds); return;
    case CornerAction::cleanKeyboard: call(cleanKeyboard); return;
    case CornerAction::keepAwake: call(toggleKeepAwake); return;
    case CornerAction::snapLeft:
    case CornerAction::snapRight:
    case CornerAction::maximize:
        if (snapWindow)
            snapWindow(setting.action == CornerAction::snapLeft    ? SnapAction::leftHalf
                       : setting.action == CornerAction::snapRight ? SnapAction::rightHalf
                                                                   : SnapAction::maximize);
        return;
    case CornerAction::applyLayout:
        if (!setting.layout.isEmpty() && applyLayout) applyLayout(setting.layout);
        return;
    case CornerAction::nextWindow: call(nextWindow); return;
    case CornerAction::previousWindow: call(previousWindow); return;
    case CornerAction::topUp: call(topUp); return;
    case CornerAction::shortcut:
        if (!setting.shortcut.isEmpty() && m_platform.processes) runShortcut(*m_platform.processes, setting.shortcut);
        return;
    }
}

} // namespace vantrel
