#include "platform/permissions/desktop_system_permissions.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace vantrel {

namespace {

bool accessible(const QString& path, int mode) { return ::access(QFile::encodeName(path).constData(), mode) == 0; }

} // namespace

DesktopSystemPermissions::DesktopSystemPermissions(DesktopPermissionFacts facts) : m_facts(std::move(facts)) {}

DesktopSystemPermissions::Camera DesktopSystemPermissions::camera() const {
    const QStringList devices = QDir(m_facts.devRoot).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    if (devices.isEmpty()) return Camera::none;
    // The device files' owner and group decide: usually the "video" group.
    for (const QString& device : devices)
        if (accessible(m_facts.devRoot + QLatin1Char('/') + device, R_OK | W_OK)) return Camera::allowed;
    return Camera::denied;
}

DesktopSystemPermissions::ChargeLimit DesktopSystemPermissions::chargeLimit() const {
    const QDir supplies(m_facts.sysfsRoot + QStringLiteral("/class/power_supply"));
    ChargeLimit found = ChargeLimit::none;
    for (const QString& name : supplies.entryList({QStringLiteral("BAT*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString threshold = supplies.filePath(name) + QStringLiteral("/charge_control_end_threshold");
        if (!QFile::exists(threshold)) continue;
        if (accessible(threshold, W_OK)) return ChargeLimit::writable;
        found = ChargeLimit::needsAdministrator;
    }
    return found;
}

int DesktopSystemPermissions::authorizationStatus(PrivacyService service) const {
    if (service == PrivacyService::camera && camera() == Camera::denied)
        return static_cast<int>(AuthorizationStatus::denied);
    // Calendars, reminders, the microphone and speech have no permission on Linux.
    return static_cast<int>(AuthorizationStatus::authorized);
}

BatteryHelperInstallState DesktopSystemPermissions::batteryHelperInstallState() const {
    if (m_facts.helperState) return m_facts.helperState();
    return chargeLimit() == ChargeLimit::writable ? BatteryHelperInstallState::installed
                                                  : BatteryHelperInstallState::notInstalled;
}

void DesktopSystemPermissions::requestAccess(PrivacyService service, std::function<void(bool)> done) {
    // Nothing to ask: the answer is what the system already decided.
    if (done) done(authorizationStatus(service) == static_cast<int>(AuthorizationStatus::authorized));
}

QString DesktopSystemPermissions::detail(PermissionTopic topic) const {
    switch (topic) {
    case PermissionTopic::accessibility:
        return m_facts.x11 ? QStringLiteral("On X11 every app of your session may move other apps' windows and send keys and "
                                            "clicks, so there is nothing to allow.")
                           : QStringLiteral("This desktop doesn't let apps move other apps' windows or send keys and clicks.");
    case PermissionTopic::screenCapture:
        return m_facts.x11 ? QStringLiteral("On X11 every app of your session can see the screen, so there is nothing to allow.")
                           : QStringLiteral("This desktop doesn't let apps see the screen without its own prompt.");
    case PermissionTopic::listenEvent:
        return m_facts.x11 ? QStringLiteral("On X11 every app of your session can hear which keys are pressed, so there is "
                                            "nothing to allow.")
                           : QStringLiteral("This desktop doesn't let apps hear which keys are pressed in other apps.");
    case PermissionTopic::systemAudio:
        return QStringLiteral("Linux has no such permission: every app of your session may change other apps' sound.");
    case PermissionTopic::events:
    case PermissionTopic::reminders:
        return QStringLiteral("Linux has no such permission: Vantrel reads the calendars you give it.");
    case PermissionTopic::microphone:
        return QStringLiteral("Linux has no such permission: the sound server lets every app of your session record.");
    case PermissionTopic::speechRecognition:
        return QStringLiteral("Linux has no such permission: speech is recognised on this computer.");
    case PermissionTopic::camera:
        switch (camera()) {
        case Camera::none: return QStringLiteral("This computer has no camera.");
        case Camera::allowed: return QStringLiteral("Linux has no such permission: your account may use the camera.");
        case Camera::denied:
            return QStringLiteral("Your account may not use the camera; an administrator can add you to the video group.");
        }
        break;
    case PermissionTopic::batteryHelper:
        switch (chargeLimit()) {
        case ChargeLimit::none: return QStringLiteral("This battery offers no charge limit.");
        case ChargeLimit::writable: return QStringLiteral("Your account may set the battery's charge limit.");
        case ChargeLimit::needsAdministrator:
            return QStringLiteral("Setting the battery's charge limit needs an administrator on this computer.");
        }
        break;
    }
    return {};
}

std::unique_ptr<SystemPermissions> makeDesktopSystemPermissions(const DesktopPermissionFacts& facts) {
    return std::make_unique<DesktopSystemPermissions>(facts);
}

} // namespace vantrel
