#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace vantrel {

class UpdateFramework;

// The app's one handle on the update framework: starts it once, mirrors
// whether a check can start and when the last one ran, and passes the two
// automatic-update settings through. Main thread only.
class AppUpdater : public QObject {
    Q_OBJECT

public:
    // `framework` is made without its updater started; `infoDictionary` is
    // the app's information dictionary (version and build).
    AppUpdater(UpdateFramework& framework, QVariantMap infoDictionary, QObject* parent = nullptr);
    ~AppUpdater() override;

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    const std::optional<QDateTime>& lastCheck() const { return m_lastCheck; }
    bool isStarted() const { return !m_observations.empty(); }

    // Starts the updater once; later calls do nothing.
    void start();
    // For the "Check for Updates…" commands: start() first, then checkForUpdates().
    UpdateFramework& controller() { return m_framework; }

    bool checksAutomatically() const;
    void setChecksAutomatically(bool on);
    bool downloadsAutomatically() const;
    void setDownloadsAutomatically(bool on);

    // "2.4 (187)"; a missing version or build reads "?".
    QString versionText() const { return versionText(m_info); }
    static QString versionText(const QVariantMap& infoDictionary);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void setCanCheck(bool can);
    void setLastCheck(std::optional<QDateTime> date);

    UpdateFramework& m_framework;
    QVariantMap m_info;
    bool m_canCheckForUpdates = false;
    std::optional<QDateTime> m_lastCheck;
    std::vector<std::uint64_t> m_observations;
};

} // namespace vantrel
