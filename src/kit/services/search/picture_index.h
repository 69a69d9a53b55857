#pragma once

#include "kit/services/search/file_query.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace vantrel {

class PictureRecognition;
class RecognitionHandle;
struct PageImage;
class UserDefaults;

// Remembers the text recognised in pictures and scanned PDFs, and the labels
// of what pictures show, for the folders chosen for file search; and finds
// pictures by those words. One index per app, kept for the whole run.
// Thread-safe: every operation takes the index's lock for its own state; the
// refresh reads files on its own workers and must run off the main thread.
class PictureIndex {
public:
    struct Entry {
        qint64 size = 0;
        QDateTime modified;
        QString text;
        QStringList labels;
        bool operator==(const Entry&) const = default;
    };

    struct Progress {
        qint64 read = 0;
        qint64 waiting = 0;
        bool isWorking = false;
        bool operator==(const Progress&) const = default;
    };

    struct Found {
        QString path;
        qint64 size = 0;
        QDateTime modified;
        bool isPDF = false;
    };

    PictureIndex(QString file, PictureRecognition& recognition);

    // "File Index/pictures.json" in the Application Support folder, unless the
    // user default "VantrelFileIndexFile" names another file.
    static QString fileLocation(const UserDefaults* defaults, const QString& applicationSupport);

    const QString& file() const { return m_file; }

    std::vector<FileHit> search(const FileQuery& query, const QStringList& folders, qint64 limit);
    qint64 count();
    Progress progress() const;
    bool isRefreshing() const;
    void clear();
    void save();

    // Brings the index up to date with the folders. Blocks until the refresh
    // has ended or stopped; run it off the main thread. Files are read several
    // at a time. Stops before the next file once `cancelled` is true or the
    // machine is constrained (Low Power Mode, serious thermal state).
    void refresh(const QStringList& folders, bool readsPictureText, bool recognisesPictures,
                 const std::atomic<bool>* cancelled = nullptr);

    // Whether the machine asks for restraint now; none: never.
    void setConstrained(std::function<bool()> constrained);
    // Files read at the same time by a refresh (at least 1).
    void setParallelism(int workers);

    // The folder walk: pictures and PDFs, newest first, at most kMaxFiles.
    static std::vector<Found> findFiles(const QStringList& folders);
    static QString canonicalPath(const QString& path);
    static QString excerpt(const QString& text, const QString& word);
    static const QSet<QString>& skippedFolderNames();

    // Readers of one file's contents. Every failure gives an empty result.
    QString readPDFText(const QString& file, const RecognitionHandle& handle);
    std::vector<PageImage> scannedPageImages(const QString& file);
    QStringList pictureLabels(const QString& file);
    // Size of a page's bitmap: twice its size in points, the longer side at most 2400.
    static QSize pageThumbnailSize(double width, double height);

    static constexpr int kMaxFiles = 20000;
    static constexpr int kSaveEvery = 25;
    static constexpr int kMaxLabels = 10;
    static constexpr float kMinConfidence = 0.3f;
    static constexpr int kLabelThumbnail = 1024;

private:
    void loadIfNeededLocked();
    void writeFile(const QByteArray& bytes);
    void requestSave();
    Entry readEntry(const Found& found, bool readsText, bool recognises, const std::atomic<bool>* cancelled);
    bool shouldStop(const std::atomic<bool>* cancelled) const;

    const QString m_file;
    PictureRecognition& m_recognition;
    mutable std::mutex m_mutex;
    mutable std::mutex m_progressMutex; // never held for long: read from the main thread
    std::mutex m_writeMutex;
    std::atomic<bool> m_saveAgain{false};
    QHash<QString, Entry> m_entries;
    bool m_loaded = false;
    bool m_refreshing = false;
    Progress m_progress;
    std::function<bool()> m_constrained;
    int m_workers = 4;
};

} // namespace vantrel
