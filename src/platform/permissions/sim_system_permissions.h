#pragma once

#include <functional>
#include <optional>

#include "platform/permissions/system_permissions.h"

#include <QList>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

// The simulated Mac's privacy database. Screen recording and input
// monitoring granted in System Settings take effect only after the app is
// started again (relaunch()). A request shows no prompt: it takes the answer
// scripted for it, and without one the user is taken to have refused (the
// services that prompt) or to have done nothing (the ones that only point at
// System Settings). Panes the app opens are recorded, never opened.
class SimSystemPermissions final : public SystemPermissions {
public:
    // The permissions a scenario or a test can set and script.
    enum class Kind {
        accessibility,
        screenRecording,
        inputMonitoring,
        systemAudio,
        calendar,
        reminders,
        microphone,
        camera,
        speech,
    };

    SimSystemPermissions() = default;

    // From the scenario section "permissions": each key a kind's name
    // ("accessibility", "screenRecording", …, "speech") with "allowed",
    // "denied" or "notAsked" ("restricted" and "writeOnly" too for calendar,
    // reminders, microphone, camera and speech), "batteryHelper" with
    // "notInstalled", "needsApproval", "installed" or "needsUpdate", and
    // "systemAudioRequest" false for a system that offers no audio prompt.
    // Unknown keys and values are ignored.
    static std::unique_ptr<SimSystemPermissions> fromScenario(const nlohmann::json& section);

    // SystemPermissions
    bool isAccessibilityTrusted() const override;
    bool preflightScreenCapture() const override;
    bool preflightListenEvent() const override;
    SystemAudioAccess systemAudioAccess() const override;
    int authorizationStatus(PrivacyService service) const override;
    BatteryHelperInstallState batteryHelperInstallState() const override;
    // The charge helper's registration as the simulated service manager
    // keeps it; none while it holds nothing, and the scenario's entry stands.
    void setHelperStateSource(std::function<std::optional<BatteryHelperInstallState>()> source) { m_helperSource = std::move(source); }
    void requestPostEventAccess() override;
    bool requestScreenCaptureAccess() override;
    bool requestListenEventAccess() override;
    bool requestSystemAudioAccess(std::function<void()> done) override;
    void requestAccess(PrivacyService service, std::function<void(bool granted)> done) override;
    void openSettingsPane(const QUrl& url) override;

    // Test and scenario controls.
    // Sets a permission as if the user changed it in System Settings; for
    // screen recording and input monitoring it applies after relaunch().
    void setAllowed(Kind kind, bool allowed);
    // A status number for calendar, reminders, microphone, camera, speech.
    void setStatus(PrivacyService service, AuthorizationStatus status);
    void setSystemAudio(SystemAudioAccess access);
    void setSystemAudioRequestAvailable(bool available);
    void setBatteryHelperInstallState(BatteryHelperInstallState state);
    // The answer the next request of this kind gets (used once).
    void scriptNextAnswer(Kind kind, bool allow);
    // The app started again: settings changes waiting for a relaunch apply.
    void relaunch();

    QList<QUrl> openedPanes() const;
    // One line per request, in order: the kind's name.
    QStringList requests() const;

private:
    struct Deferred {
        bool effective = false; // what this run of the app sees
        bool recorded = false;  // what System Settings shows
    };
    std::optional<bool> takeAnswer(Kind kind);

    mutable std::mutex m_mutex;
    bool m_trusted = false;
    Deferred m_screenCapture;
    Deferred m_listenEvent;
    SystemAudioAccess m_audio = SystemAudioAccess::notAsked;
    bool m_audioRequestAvailable = true;
    std::map<PrivacyService, AuthorizationStatus> m_statuses;
    BatteryHelperInstallState m_helper = BatteryHelperInstallState::notInstalled;
    std::function<std::optional<BatteryHelperInstallState>()> m_helperSource;
    std::map<Kind, bool> m_scripted;
    QList<QUrl> m_panes;
    QStringList m_requests;
};

} // namespace vantrel
