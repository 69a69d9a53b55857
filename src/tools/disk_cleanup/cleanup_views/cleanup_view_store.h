#pragma once

// What the basket, done-sheet and history views read of Disk Cleanup and ask
// of it. The tool's store implements it; view tests use a double on a real
// Trash.

#include "tools/disk_cleanup/disk_cleanup.h"

#include <QUuid>
#include <functional>
#include <vector>

class QObject;
class QUrl;

namespace vantrel {

class CleanupBasket;
class HistoryStore;
class ScanLog;
struct TrashFailure;

class CleanupViewStore {
public:
    using FailuresDone = std::function<void(std::vector<TrashFailure>)>;
    virtual ~CleanupViewStore() = default;

    // Emits changed() when the basket, the history or the working flag change.
    virtual QObject* changeSource() = 0;
    virtual CleanupBasket& basket() = 0;
    virtual HistoryStore& history() = 0;
    virtual bool isWorking() const = 0;
    // Moves these items to the Trash (one move; the done sheet follows).
    virtual void startMove(std::vector<BasketItem> items) = 0;
    // Both answer with no failures, doing nothing, while working or when the
    // entry is gone or no longer in the Trash.
    virtual void undo(const QUuid& entryID, FailuresDone done) = 0;
    virtual void emptyFromTrash(const QUuid& entryID, FailuresDone done) = 0;
    virtual void revealInFileViewer(const QUrl& url) = 0;
    virtual bool autoEmpty() const = 0;
    virtual void setAutoEmpty(bool on) = 0;
    // The home folder, shortened to "~" in paths shown.
    virtual QString homePath() const = 0;
    virtual const ScanLog& scanLog() = 0;
    virtual QString volumeName() const = 0;
    // Shares a text (copied to the clipboard).
    virtual void shareText(const QString& text) = 0;
};

// A folder path with the home folder shown as "~".
QString abbreviatedFolder(const QUrl& url, const QString& home);

} // namespace vantrel
