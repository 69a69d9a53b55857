#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

// The app-update framework's standard updater controller, as the app's
// update wrapper uses it. Change notifications and the end-of-cycle callback
// arrive on the main thread.
class UpdateFramework {
public:
    enum class Value { canCheckForUpdates, lastUpdateCheckDate };
    using ObservationToken = std::uint64_t;

    virtual ~UpdateFramework() = default;

    virtual void startUpdater() = 0;
    // The user-initiated check (shows the framework's own windows).
    virtual void checkForUpdates() = 0;

    virtual bool canCheckForUpdates() const = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual bool allowsAutomaticUpdates() const = 0;

    // Calls `handler` after each change of `value`.
    virtual ObservationToken observe(Value value, std::function<void()> handler) = 0;
    virtual void removeObservation(ObservationToken token) = 0;
    // Called when an update cycle finishes, with the error text if it failed.
    virtual void setCycleFinishedHandler(std::function<void(std::optional<QString> error)> handler) = 0;
};

} // namespace vantrel
