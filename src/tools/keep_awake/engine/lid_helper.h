#pragma once

#include "platform/permissions/system_permissions.h"
#include "tools/battery_care/battery_care.h"

#include <QString>
#include <functional>
#include <optional>

namespace vantrel {

// Keep Awake's own line to the charge helper for lid-closed mode. Until
// Battery Care's helper client lands, the store uses `AbsentLidHelper`.
class LidHelper {
public:
    virtual ~LidHelper() = default;
    // Asks the helper to keep the machine running with its lid closed (on) or
    // to let lid sleep back; `done` gets whether the helper answered ok, on
    // the main thread.
    virtual void setLidAwake(bool on, ChargeOrigin origin, bool mayAsk, std::function<void(bool ok)> done) = 0;
    // What the last request ran into.
    virtual bool lastNeededAdministrator() const = 0;
    virtual std::optional<QString> lastProblem() const = 0;
    // The next request connects and shakes hands again.
    virtual void dropConnection() = 0;
    virtual BatteryHelperInstallState installState() const = 0;
    // Installs the helper; none on success, else why not.
    virtual std::optional<QString> install() = 0;
    // Set by the owner: the helper restarted while it held something.
    std::function<void()> onInterrupted;
};

// The port as it reads while no charge helper exists: every request is
// refused and the install state is what the system reports.
class AbsentLidHelper final : public LidHelper {
public:
    explicit AbsentLidHelper(const SystemPermissions* permissions) : m_permissions(permissions) {}
    void setLidAwake(bool, ChargeOrigin, bool, std::function<void(bool)> done) override {
        if (done) done(false);
    }
    bool lastNeededAdministrator() const override { return false; }
    std::optional<QString> lastProblem() const override { return std::nullopt; }
    void dropConnection() override {}
    BatteryHelperInstallState installState() const override {
        return m_permissions ? m_permissions->batteryHelperInstallState() : BatteryHelperInstallState::notInstalled;
    }
    std::optional<QString> install() override {
        return QStringLiteral("Battery Care's helper isn't part of this build yet.");
    }

private:
    const SystemPermissions* m_permissions;
};

} // namespace vantrel
