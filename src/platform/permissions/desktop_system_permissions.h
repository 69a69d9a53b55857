#pragma once

#include "platform/permissions/system_permissions.h"

#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

// What decides the permissions on this desktop.
struct DesktopPermissionFacts {
    // The session runs on an X11 display, where every client may read the
    // screen and the keys and move other clients' windows.
    bool x11 = false;
    QString devRoot = QStringLiteral("/dev");
    QString sysfsRoot = QStringLiteral("/sys");
    // The installed charge helper's state, when the machine can have one.
    std::function<BatteryHelperInstallState()> helperState;
};

// The permissions as the Linux desktop really allows them, read afresh on
// every call. Where Linux has no such permission the answer is "allowed"
// and detail() says why; nothing here is simulated, and there is nothing
// to ask and no settings pane to open.
class DesktopSystemPermissions final : public SystemPermissions {
public:
    explicit DesktopSystemPermissions(DesktopPermissionFacts facts);

    bool isAccessibilityTrusted() const override { return m_facts.x11; }
    bool preflightScreenCapture() const override { return m_facts.x11; }
    bool preflightListenEvent() const override { return m_facts.x11; }
    SystemAudioAccess systemAudioAccess() const override { return SystemAudioAccess::granted; }
    int authorizationStatus(PrivacyService service) const override;
    BatteryHelperInstallState batteryHelperInstallState() const override;
    void requestPostEventAccess() override {}
    bool requestScreenCaptureAccess() override { return preflightScreenCapture(); }
    bool requestListenEventAccess() override { return preflightListenEvent(); }
    bool requestSystemAudioAccess(std::function<void()>) override { return false; }
    void requestAccess(PrivacyService service, std::function<void(bool granted)> done) override;
    void openSettingsPane(const QUrl&) override {}
    QString detail(PermissionTopic topic) const override;

private:
    enum class Camera { none, allowed, denied };
    enum class ChargeLimit { none, writable, needsAdministrator };
    Camera camera() const;
    ChargeLimit chargeLimit() const;

    DesktopPermissionFacts m_facts;
};

// The desktop's permissions for this session.
std::unique_ptr<SystemPermissions> makeDesktopSystemPermissions(const DesktopPermissionFacts& facts);

} // namespace vantrel
