#pragma once

// Notices the screenshots the system saves and reports each new one once:
// the screenshot folder from the "com.apple.screencapture" preferences (else
// the Desktop), folder events through inotify, and the screen-capture
// extended attribute on the file. Main thread; listing and attribute reads
// run on a background queue.

#include "kit/base/main_loop.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace vantrel {

class FolderAccess;
class Places;
class ClipWorkQueue;

class SystemScreenshotWatcher {
public:
    static constexpr char kAttribute[] = "user.com.apple.metadata:kMDItemIsScreenCapture";

    SystemScreenshotWatcher(MainLoop& loop, const Places& places, const FolderAccess* access, bool inlineQueue = false);
    ~SystemScreenshotWatcher();

    std::function<void(const QString& file)> onScreenshot;
    std::function<void(const std::optional<QString>& problem)> onProblem;

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    const std::optional<QString>& folder() const { return m_folder; }
    std::optional<QString> screenshotFolder() const;

    // Folder events come here (inotify, or a test).
    void folderChanged();
    void checkLocation();

    static bool isScreenCapture(const QString& path);
    static QStringList screenshotCandidates(const QString& folder, const QDateTime& cutoff, const QSet<QString>& seen);

    struct LoadedScreenshot {
        QByteArray png;
        QByteArray thumbnail;
        QSize pixelSize;
    };
    static std::optional<LoadedScreenshot> loadScreenshotImage(const QString& file);

private:
    void watchFolder();
    void scan();

    MainLoop& m_loop;
    const Places& m_places;
    const FolderAccess* m_access;
    std::optional<QString> m_folder;
    std::unique_ptr<QFileSystemWatcher> m_source;
    bool m_running = false;
    QDateTime m_since;
    QSet<QString> m_seen;
    ScopedTimer m_firstScan;
    ScopedTimer m_secondScan;
    ScopedTimer m_locationTimer;
    std::int64_t m_generation = 0;
    std::unique_ptr<ClipWorkQueue> m_queue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
