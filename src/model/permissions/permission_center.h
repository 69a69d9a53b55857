#pragma once

#include "model/permissions/app_permission.h"
#include "kit/base/main_loop.h"
#include "platform/permissions/system_permissions.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

namespace vantrel {

class NotificationCenter;

// The raw readings of one pass over the system's permissions.
struct PermissionSnapshot {
    bool accessibilityTrusted = false;
    bool screenCaptureAllowed = false;
    bool listenEventAllowed = false;
    PermissionState systemAudio = PermissionState::notAsked;
    bool fullDiskAccess = false;
    // Authorisation status numbers.
    int calendar = 0;
    int reminders = 0;
    int microphone = 0;
    int camera = 0;
    int speech = 0;

    // Safe off the main thread. `fullDiskAccess` unset reads as not granted.
    static PermissionSnapshot read(const SystemPermissions& system, const std::function<bool()>& fullDiskAccess);
    bool operator==(const PermissionSnapshot&) const = default;
};

// The one place that reads the system permissions, asks for them and opens
// their settings panes. Main thread only, except the snapshot read of a
// background refresh.
class PermissionCenter final : public QObject {
    Q_OBJECT

public:
    using BackgroundRunner = std::function<void(std::function<void()>)>;

    struct Services {
        SystemPermissions* system = nullptr;
        MainLoop* loop = nullptr;
        // Source of the notification settings; none leaves them unknown.
        NotificationCenter* notifications = nullptr;
        // Whether Full Disk Access is granted (may run on any thread).
        std::function<bool()> hasFullDiskAccess;
        // Runs a read off the main thread; unset uses a pool thread.
        BackgroundRunner runInBackground;
    };

    // Reads the states once, synchronously.
    explicit PermissionCenter(Services services, QObject* parent = nullptr);
    ~PermissionCenter() override;

    using StateMap = std::map<AppPermission, PermissionState>;
    const StateMap& states() const { return m_states; }
    // unknown when not read.
    PermissionState state(AppPermission permission) const;

    // Asks the system for the permission, or opens its settings pane once it was asked.
    void request(AppPermission permission);
    void openSettings(AppPermission permission);

    // Views that want live states: while at least one watches, the states
    // are read every 2 seconds.
    void watch();
    void unwatch();
    int watchers() const { return m_watchers; }
    bool isPolling() const { return m_timer.isActive(); }

    void refresh();
    // One read at a time; the result is applied on the main loop.
    void refreshInBackground();
    void apply(const PermissionSnapshot& snapshot);
    // The app became active.
    void appDidBecomeActive() { refreshInBackground(); }

    // Replaced at start-up once the tool directory exists.
    std::function<BatteryHelperInstallState()> batteryHelperState;
    std::function<void()> openBatteryCare;
    // Asynchronous requests; each calls its argument when finished.
    std::function<void(std::function<void()> done)> requestReminders;
    std::function<void(std::function<void()> done)> requestCalendar;

Q_SIGNALS:
    void changed();

private:
    void askNotificationSettings();
    void setNotifications(PermissionState state);
    // Runs `work` on the main loop while the centre still exists.
    std::function<void()> onMain(std::function<void()> work);

    Services m_services;
    StateMap m_states;
    int m_watchers = 0;
    ScopedTimer m_timer;
    bool m_isReading = false;
    std::shared_ptr<PermissionCenter*> m_self;
    // The read in flight; the centre waits for it when destroyed, because it
    // reads facilities that go away with the app.
    struct Reading;
    std::shared_ptr<Reading> m_reading;
};

} // namespace vantrel
