#pragma once

#include "kit/base/main_loop.h"
#include "tools/gestures/gestures_settings.h"

#include <QObject>
#include <QUuid>
#include <memory>

namespace vantrel {

class ProcessRunner;
class TrackpadEngine;
class TrackpadMonitor;
struct Platform;
struct RunningApplication;

enum class SnapAction { leftHalf, rightHalf, maximize };

// The names `shortcuts list` printed: split at every line break, trimmed,
// blanks dropped, in printed order.
QStringList parseShortcutList(const QByteArray& output);
// Lists the user's shortcuts off the main thread; gives up after
// kShortcutListTimeout (the child killed, an empty list). `done` runs on the main loop.
void listShortcuts(ProcessRunner& runner, std::function<void(QStringList)> done);
// Starts a shortcut and returns at once; the runner reaps the child.
void runShortcut(ProcessRunner& runner, const QString& name);
inline constexpr double kShortcutListTimeout = 10.0;
inline constexpr double kShortcutRunTimeout = 600.0;
inline constexpr const char* kShortcutsProgram = "/usr/bin/shortcuts";

// The Trackpad Gestures tool as the app sees it (main thread): settings, the
// engine, whether gestures run, corner actions and what the page shows live.
class TrackpadGesturesStore final : public QObject {
    Q_OBJECT
public:
    // Audio Control's part in the volume gestures, when it is there.
    struct AudioHooks {
        std::function<bool(double by)> nudgeAppVolume;
        std::function<void(int by)> cycleOutput;
    };
    TrackpadGesturesStore(Platform& platform, MainLoop& loop, TrackpadMonitor& monitor, AudioHooks audio = {},
                          QObject* parent = nullptr);
    ~TrackpadGesturesStore() override;

    const TrackpadGesturesSettings& settings() const { return m_settings; }
    void setSettings(const TrackpadGesturesSettings& settings);
    void setOn(bool on);

    bool hasAccess() const { return m_hasAccess; }
    const std::optional<QString>& pausedFor() const { return m_pausedFor; }
    const std::vector<Touch>& previewTouches() const { return m_previewTouches; }
    const QStringList& shortcutNames() const { return m_shortcutNames; }
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);
    int previewViewers() const { return m_previewViewers; }
    bool shouldRun() const;
    bool isRunning() const;
    bool isListening() const { return !m_touchListener.isNull(); }
    bool hasBattery() const;
    const std::vector<TrackpadDevice>& devices() const;
    TrackpadEngine& engine() { return *m_engine; }

    void apply();
    void refreshAccess();
    void turnOnAndAskForAccess();
    void swapEdges();
    void refreshShortcutNames();
    void beginPreview();
    void endPreview();
    void perform(Corner corner);
    void showPreview(const std::vector<Touch>& touches);
    void openShortcutsApp();
    void frontAppChanged(const std::optional<RunningApplication>& app);

    // Filled by the app with other tools' operations; unset ones do nothing.
    std::function<void()> captureArea, copyText, toggleKeyboardSounds, cleanKeyboard, toggleKeepAwake, nextWindow,
        previousWindow, topUp;
    std::function<void(SnapAction)> snapWindow;
    std::function<void(const QString&)> applyLayout;

Q_SIGNALS:
    void changed();
    // `previewTouches` changed (kept apart so a page need not rebuild per frame).
    void previewChanged();

private:
    Platform& m_platform;
    MainLoop& m_loop;
    TrackpadMonitor& m_monitor;
    TrackpadGesturesSettings m_settings;
    bool m_hasAccess = false;
    std::optional<QString> m_pausedFor;
    std::vector<Touch> m_previewTouches;
    QStringList m_shortcutNames;
    bool m_suspended = false;
    std::shared_ptr<TrackpadEngine> m_engine;
    int m_previewViewers = 0;
    std::optional<QString> m_frontBundle;
    QString m_frontName;
    std::uint64_t m_appObserver = 0;
    QUuid m_touchListener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
