#pragma once

// The storage scan's owner on the main thread: starts passes on a background
// job (one at a time, a forced request during a pass asks for exactly one
// more), publishes each result and keeps the latest.

#include "tools/disk_cleanup/scan/background.h"
#include "tools/disk_cleanup/scan/scan_collectors.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class Clock;
class MainLoop;

class ScanEngine final : public QObject {
    Q_OBJECT
public:
    // `setup` is asked for afresh at the start of every pass (access may have changed).
    ScanEngine(MainLoop& loop, BackgroundRunner& runner, std::function<ScanSetup()> setup, QObject* parent = nullptr);
    ~ScanEngine() override;

    const std::optional<ScanResult>& result() const { return m_result; }
    bool isScanning() const { return m_isScanning; }
    bool rescanRequested() const { return m_rescanRequested; }
    // Called on the main thread with every new result.
    std::function<void(const ScanResult&)> onScan;

    void scan(bool force);
    void forget(const QSet<QUrl>& urls);
    void reduceTrash(std::int64_t bytes);

Q_SIGNALS:
    void changed();
    // A pass (or chain of passes) ended.
    void scanFinished();

private:
    void startPass();
    void passEnded(ScanResult result);

    MainLoop& m_loop;
    BackgroundRunner& m_runner;
    std::function<ScanSetup()> m_setup;
    std::optional<ScanResult> m_result;
    bool m_isScanning = false;
    bool m_rescanRequested = false;
    CancelToken m_teardown;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
