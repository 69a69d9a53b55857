#pragma once

// The system's privacy permissions as the app reads and asks for them. The
// readings are cheap and safe on any thread; requests start on the main
// thread and their completions may arrive on any thread.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

namespace vantrel {

// Authorisation status of the privacy services that answer with a number.
// 3 is full access; 4 (write-only) exists for calendars and reminders only.
enum class AuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
    writeOnly = 4,
};

// The services whose authorisation is a status number.
enum class PrivacyService : std::uint8_t {
    events,
    reminders,
    microphone,
    camera,
    speechRecognition,
};

enum class SystemAudioAccess : std::uint8_t { granted, denied, notAsked };

// Install state of the privileged charge helper.
enum class BatteryHelperInstallState : std::uint8_t { notInstalled, needsApproval, installed, needsUpdate };

// Each permission the system can explain, for detail().
enum class PermissionTopic : std::uint8_t {
    accessibility,
    screenCapture,
    listenEvent,
    systemAudio,
    events,
    reminders,
    microphone,
    camera,
    speechRecognition,
    batteryHelper,
};

class SystemPermissions {
public:
    virtual ~SystemPermissions() = default;

    virtual bool isAccessibilityTrusted() const = 0;
    virtual bool preflightScreenCapture() const = 0;
    virtual bool preflightListenEvent() const = 0;
    // notAsked too when the system cannot tell.
    virtual SystemAudioAccess systemAudioAccess() const = 0;
    virtual int authorizationStatus(PrivacyService service) const = 0;
    virtual BatteryHelperInstallState batteryHelperInstallState() const = 0;

    // Asks for the right to post events (the Accessibility prompt).
    virtual void requestPostEventAccess() = 0;
    // The app may post keyboard events to other apps; it goes with Accessibility.
    virtual bool preflightPostEvent() const { return isAccessibilityTrusted(); }
    // True when access is already in effect.
    virtual bool requestScreenCaptureAccess() = 0;
    virtual bool requestListenEventAccess() = 0;
    // False when the system offers no way to ask; `done` is then never called.
    virtual bool requestSystemAudioAccess(std::function<void()> done) = 0;
    virtual void requestAccess(PrivacyService service, std::function<void(bool granted)> done) = 0;

    // Opens a System Settings pane (a settings URL).
    virtual void openSettingsPane(const QUrl& url) = 0;

    // One sentence on how this system decides the permission (for example
    // that it has nothing to allow); empty when there is nothing to add.
    virtual QString detail(PermissionTopic) const { return {}; }
};

} // namespace vantrel
