#include "tools/disk_cleanup/scan/background.h"

#include <QRunnable>
#include <QThreadPool>

namespace vantrel {

ThreadPoolRunner::ThreadPoolRunner(int maxThreads) : m_pool(std::make_unique<QThreadPool>()) {
    m_pool->setMaxThreadCount(maxThreads);
    m_pool->setExpiryTimeout(5000);
}

ThreadPoolRunner::~ThreadPoolRunner() {
    m_pool->clear();
    m_pool->waitForDone();
}

void ThreadPoolRunner::run(std::function<void()> job, WorkPriority priority) {
    m_pool->start(QRunnable::create(std::move(job)), priority == WorkPriority::userInitiated ? 1 : 0);
}

} // namespace vantrel
