#include "model/permissions/permission_center.h"

#include "platform/notifications/notification_center.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace vantrel {

namespace {

PermissionState fromStatus(int status) {
    if (status == static_cast<int>(AuthorizationStatus::authorized)) return PermissionState::allowed;
    if (status == static_cast<int>(AuthorizationStatus::notDetermined)) return PermissionState::notAsked;
    return PermissionState::denied; // restricted, denied, write-only
}

PermissionState fromBool(bool allowed) { return allowed ? PermissionState::allowed : PermissionState::denied; }

PermissionState fromNotifications(NotificationAuthorization status) {
    switch (status) {
    case NotificationAuthorization::notDetermined: return PermissionState::notAsked;
    case NotificationAuthorization::denied: return PermissionState::denied;
    case NotificationAuthorization::authorized:
    case NotificationAuthorization::provisional: return PermissionState::allowed;
    }
    return PermissionState::denied;
}

} // namespace

PermissionSnapshot PermissionSnapshot::read(const SystemPermissions& system,
                                            const std::function<bool()>& fullDiskAccess) {
    PermissionSnapshot s;
    s.accessibilityTrusted = system.isAccessibilityTrusted();
    s.screenCaptureAllowed = system.preflightScreenCapture();
    s.listenEventAllowed = system.preflightListenEvent();
    switch (system.systemAudioAccess()) {
    case SystemAudioAccess::granted: s.systemAudio = PermissionState::allowed; break;
    case SystemAudioAccess::denied: s.systemAudio = PermissionState::denied; break;
    case SystemAudioAccess::notAsked: s.systemAudio = PermissionState::notAsked; break;
    }
    s.fullDiskAccess = fullDiskAccess && fullDiskAccess();
    s.calendar = system.authorizationStatus(PrivacyService::events);
    s.reminders = system.authorizationStatus(PrivacyService::reminders);
    s.microphone = system.authorizationStatus(PrivacyService::microphone);
    s.camera = system.authorizationStatus(PrivacyService::camera);
    s.speech = system.authorizationStatus(PrivacyService::speechRecognition);
    return s;
}

PermissionCenter::PermissionCenter(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_self(std::make_shared<PermissionCenter*>(this)) {
    SystemPermissions* system = m_services.system;
    batteryHelperState = [system] { return system->batteryHelperInstallState(); };
    openBatteryCare = [] {};
    requestReminders = [system](std::function<void()> done) {
        system->requestAccess(PrivacyService::reminders, [done = std::move(done)](bool) { done(); });
    };
    requestCalendar = [system](std::function<void()> done) {
        system->requestAccess(PrivacyService::events, [done = std::move(done)](bool) { done(); });
    };
    if (!m_services.runInBackground)
        m_services.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    refresh();
}

struct PermissionCenter::Reading {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    bool centreGone = false;
};

PermissionCenter::~PermissionCenter() {
    if (!m_reading) return;
    // A read that hasn't begun never will; one that has is waited for.
    std::unique_lock lock(m_reading->mutex);
    m_reading->centreGone = true;
    m_reading->done.wait(lock, [this] { return m_reading->running == 0; });
}

std::function<void()> PermissionCenter::onMain(std::function<void()> work) {
    std::weak_ptr<PermissionCenter*> weak = m_self;
    MainLoop* loop = m_services.loop;
    return [weak, loop, work = std::move(work)] {
        loop->post([weak, work] {
            if (weak.lock()) work();
        });
    };
}

PermissionState PermissionCenter::state(AppPermission permission) const {
    auto it = m_states.find(permission);
    return it == m_states.end() ? PermissionState::unknown : it->second;
}

void PermissionCenter::refresh() {
    apply(PermissionSnapshot::read(*m_services.system, m_services.hasFullDiskAccess));
}

void PermissionCenter::refreshInBackground() {
    if (m_isReading) return;
    m_isReading = true;
    SystemPermissions* system = m_services.system;
    auto fullDiskAccess = m_services.hasFullDiskAccess;
    std::weak_ptr<PermissionCenter*> weak = m_self;
    MainLoop* loop = m_services.loop;
    if (!m_reading) m_reading = std::make_shared<Reading>();
    std::shared_ptr<Reading> reading = m_reading;
    m_services.runInBackground([system, fullDiskAccess, weak, loop, reading] {
        {
            std::lock_guard lock(reading->mutex);
            if (reading->centreGone) return;
            ++reading->running;
        }
        PermissionSnapshot snapshot = PermissionSnapshot::read(*system, fullDiskAccess);
        loop->post([weak, snapshot] {
            auto self = weak.lock();
            if (!self) return;
            (*self)->m_isReading = false;
            (*self)->apply(snapshot);
        });
        std::lock_guard lock(reading->mutex);
        --reading->running;
        reading->done.notify_all();
    });
}

void PermissionCenter::apply(const PermissionSnapshot& s) {
    StateMap next;
    next[AppPermission::accessibility] = fromBool(s.accessibilityTrusted);
    next[AppPermission::screenRecording] = fromBool(s.screenCaptureAllowed);
    next[AppPermission::systemAudio] = s.systemAudio;
    next[AppPermission::inputMonitoring] = fromBool(s.listenEventAllowed);
    next[AppPermission::fullDiskAccess] = fromBool(s.fullDiskAccess);
    next[AppPermission::calendar] = fromStatus(s.calendar);
    next[AppPermission::reminders] = fromStatus(s.reminders);
    next[AppPermission::notifications] = state(AppPermission::notifications);
    next[AppPermission::microphone] = fromStatus(s.microphone);
    next[AppPermission::camera] = fromStatus(s.camera);
    next[AppPermission::speech] = fromStatus(s.speech);
    next[AppPermission::automation] = PermissionState::unknown;
    next[AppPermission::batteryHelper] =
        batteryHelperState && batteryHelperState() == BatteryHelperInstallState::installed ? PermissionState::allowed
                                                                                            : PermissionState::notAsked;
    if (next != m_states) {
        m_states = std::move(next);
        Q_EMIT changed();
    }
    askNotificationSettings();
}

void PermissionCenter::askNotificationSettings() {
    NotificationCenter* center = m_services.notifications;
    if (!center) return;
    std::weak_ptr<PermissionCenter*> weak = m_self;
    m_services.loop->post([weak, center] {
        if (!weak.lock()) return;
        center->authorizationStatus([weak](std::optional<NotificationAuthorization> status, NotificationCenter::Error) {
            auto self = weak.lock();
            // No answer: the last known state stands.
            if (!self || !status) return;
            (*self)->setNotifications(fromNotifications(*status));
        });
    });
}

void PermissionCenter::setNotifications(PermissionState value) {
    if (state(AppPermission::notifications) == value && m_states.count(AppPermission::notifications)) return;
    m_states[AppPermission::notifications] = value;
    Q_EMIT changed();
}

void PermissionCenter::openSettings(AppPermission permission) {
    if (permission == AppPermission::batteryHelper) {
        if (openBatteryCare) openBatteryCare();
        return;
    }
    if (auto url = settingsURL(permission)) m_services.system->openSettingsPane(*url);
}

void PermissionCenter::request(AppPermission permission) {
    SystemPermissions& system = *m_services.system;
    const PermissionState current = state(permission);
    const bool notAsked = current == PermissionState::notAsked;
    auto refreshLater = onMain([this] { refresh(); });
    switch (permission) {
    case AppPermission::accessibility:
        system.requestPostEventAccess();
        if (current == PermissionState::denied) openSettings(permission);
        return;
    case AppPermission::screenRecording:
        if (!system.requestScreenCaptureAccess()) openSettings(permission);
        return;
    case AppPermission::inputMonitoring:
        if (!system.requestListenEventAccess()) openSettings(permission);
        return;
    case AppPermission::systemAudio:
        if (!notAsked) break;
        if (!system.requestSystemAudioAccess(refreshLater)) refresh();
        return;
    case AppPermission::fullDiskAccess:
    case AppPermission::automation: break;
    case AppPermission::calendar:
        if (!notAsked) break;
        if (requestCalendar) requestCalendar(refreshLater);
        return;
    case AppPermission::reminders:
        if (!notAsked) break;
        if (requestReminders) requestReminders(refreshLater);
        return;
    case AppPermission::notifications:
        if (!notAsked) break;
        if (NotificationCenter* center = m_services.notifications)
            center->requestAuthorization([refreshLater](bool, NotificationCenter::Error) { refreshLater(); });
        return;
    case AppPermission::microphone:
    case AppPermission::camera:
    case AppPermission::speech: {
        if (!notAsked) break;
        PrivacyService service = permission == AppPermission::microphone ? PrivacyService::microphone
                                 : permission == AppPermission::camera   ? PrivacyService::camera
                                                                         : PrivacyService::speechRecognition;
        system.requestAccess(service, [refreshLater](bool) { refreshLater(); });
        return;
    }
    case AppPermission::batteryHelper:
        if (openBatteryCare) openBatteryCare();
        return;
    }
    openSettings(permission);
}

void PermissionCenter::watch() {
    ++m_watchers;
    refresh();
    if (!m_timer.isActive()) m_timer.every(*m_services.loop, 2.0, [this] { refreshInBackground(); });
}

void PermissionCenter::unwatch() {
    if (m_watchers > 0) --m_watchers;
    if (m_watchers == 0) m_timer.reset();
}

} // namespace vantrel
