#include "tools/disk_cleanup/scan/scan_engine.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

namespace vantrel {

ScanEngine::ScanEngine(MainLoop& loop, BackgroundRunner& runner, std::function<ScanSetup()> setup, QObject* parent)
    : QObject(parent), m_loop(loop), m_runner(runner), m_setup(std::move(setup)) {}

ScanEngine::~ScanEngine() { m_teardown.cancel(); }

void ScanEngine::scan(bool force) {
    if (m_isScanning) {
        if (force && !m_rescanRequested) {
            m_rescanRequested = true;
            Q_EMIT changed();
        }
        return;
    }
    if (!force && m_result) return;
    m_isScanning = true;
    m_rescanRequested = false;
    Q_EMIT changed();
    startPass();
}

void ScanEngine::startPass() {
    ScanSetup setup = m_setup();
    setup.cancel = m_teardown;
    const Clock* clock = &m_loop.clock();
    MainLoop* loop = &m_loop;
    std::weak_ptr<bool> alive = m_alive;
    m_runner.run(
        [setup = std::move(setup), clock, loop, alive, this] {
            if (alive.expired()) return;
            ScanResult result = performScan(setup, [clock] { return clock->now(); });
            loop->post([alive, this, result = std::move(result)]() mutable {
                if (!alive.expired()) passEnded(std::move(result));
            });
        },
        WorkPriority::userInitiated);
}

void ScanEngine::passEnded(ScanResult result) {
    m_result = std::move(result);
    Q_EMIT changed();
    if (onScan) onScan(*m_result);
    if (m_rescanRequested) {
        m_rescanRequested = false;
        Q_EMIT changed();
        startPass();
        return;
    }
    m_isScanning = false;
    Q_EMIT changed();
    Q_EMIT scanFinished();
}

void ScanEngine::forget(const QSet<QUrl>& urls) {
    if (!m_result || urls.isEmpty()) return;
    m_result = m_result->removing(urls);
    Q_EMIT changed();
}

void ScanEngine::reduceTrash(std::int64_t bytes) {
    if (bytes <= 0 || !m_result) return;
    m_result->trashBytes = std::max<std::int64_t>(0, m_result->trashBytes - bytes);
    Q_EMIT changed();
}

} // namespace vantrel
