#include "kit/services/ambient/app_updater.h"

#include "platform/devices/update_framework.h"

namespace vantrel {

AppUpdater::AppUpdater(UpdateFramework& framework, QVariantMap infoDictionary, QObject* parent)
    : QObject(parent), m_framework(framework), m_info(std::move(infoDictionary)) {
    // The cycle's error is the framework's to show; both values are refreshed either way.
    m_framework.setCycleFinishedHandler([this](std::optional<QString>) { refresh(); });
}

AppUpdater::~AppUpdater() {
    m_framework.setCycleFinishedHandler({});
    for (auto token : m_observations) m_framework.removeObservation(token);
}

void AppUpdater::start() {
    if (!m_observations.empty()) return;
    m_framework.startUpdater();
    m_observations.push_back(m_framework.observe(UpdateFramework::Value::canCheckForUpdates,
                                                 [this] { setCanCheck(m_framework.canCheckForUpdates()); }));
    setCanCheck(m_framework.canCheckForUpdates());
    m_observations.push_back(m_framework.observe(UpdateFramework::Value::lastUpdateCheckDate,
                                                 [this] { setLastCheck(m_framework.lastUpdateCheckDate()); }));
    setLastCheck(m_framework.lastUpdateCheckDate());
}

void AppUpdater::refresh() {
    setLastCheck(m_framework.lastUpdateCheckDate());
    setCanCheck(m_framework.canCheckForUpdates());
}

void AppUpdater::setCanCheck(bool can) {
    if (can == m_canCheckForUpdates) return;
    m_canCheckForUpdates = can;
    Q_EMIT changed();
}

void AppUpdater::setLastCheck(std::optional<QDateTime> date) {
    if (date == m_lastCheck) return;
    m_lastCheck = std::move(date);
    Q_EMIT changed();
}

bool AppUpdater::checksAutomatically() const { return m_framework.automaticallyChecksForUpdates(); }
void AppUpdater::setChecksAutomatically(bool on) { m_framework.setAutomaticallyChecksForUpdates(on); }
bool AppUpdater::downloadsAutomatically() const { return m_framework.automaticallyDownloadsUpdates(); }
void AppUpdater::setDownloadsAutomatically(bool on) { m_framework.setAutomaticallyDownloadsUpdates(on); }

QString AppUpdater::versionText(const QVariantMap& info) {
    auto text = [&](const char* key) {
        const QVariant value = info.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
    };
    return text("CFBundleShortVersionString") + QStringLiteral(" (") + text("CFBundleVersion") + u')';
}

} // namespace vantrel
