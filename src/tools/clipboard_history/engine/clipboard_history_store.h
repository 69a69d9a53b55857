#pragma once

// The clipboard history tool's store: the history and its pinboards, the
// settings, the capture pipeline, retention, text recognition, edits,
// pausing, the picker's hot key and delivery back to the pasteboard. Lives
// on the main thread; reading the pasteboard, file work and recognition run
// on background queues and come back through the main loop.

#include "tools/clipboard_history/engine/clip_records.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"

#include <QObject>
#include <QSet>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class ClipStorage;
class FolderAccess;
class Places;
class SystemScreenshotWatcher;
class HotKey;
class HotKeyRegistry;
class MainLoop;
class Pasteboard;
class PasteboardWatcher;
class PictureRecognition;
class ClipWorkQueue;
class UserDefaults;
class WindowServer;
struct CapturedClip;
struct CaptureResult;
struct PasteboardEntry;

class ClipboardHistoryStore final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        MainLoop* loop = nullptr;
        Pasteboard* pasteboard = nullptr;
        UserDefaults* defaults = nullptr;
        QString root;                                 // the "Clipboard History" folder
        WindowServer* windows = nullptr;              // the front app; none: unknown
        PictureRecognition* recognition = nullptr;    // none: recognition fails
        HotKeyRegistry* hotKeys = nullptr;            // none: no global shortcut
        const Places* places = nullptr;               // none: no screenshot watching
        const FolderAccess* folderAccess = nullptr;
        bool inlineQueues = false;                    // tests: background work runs at once
        std::function<void(const QString&)> log;      // reasons only, never content
    };

    // One system screenshot put on the pasteboard.
    struct ScreenshotArrival {
        QUuid id;
        QByteArray thumbnail; // PNG, at most 240 pixels on its longer side
        QSize pixelSize;
        QDateTime at;
        bool operator==(const ScreenshotArrival& other) const { return id == other.id; }
    };

    enum class Delivery : std::uint8_t { paste, pastePlainText, copy, copyRecognizedText, copyCombined };
    struct DeliveryResult {
        std::optional<std::int64_t> changeCount;
        std::optional<QString> message;
    };
    using DeliveryDone = std::function<void(const DeliveryResult&)>;

    static constexpr double kSaveDelay = 0.4;
    static constexpr std::uint32_t kHotKeyLabel = 1100;

    explicit ClipboardHistoryStore(Environment environment, QObject* parent = nullptr);
    ~ClipboardHistoryStore() override;

    const ClipboardSettings& settings() const { return m_settings; }
    // Saves, then reacts to what changed.
    void setSettings(const ClipboardSettings& settings);
    const std::vector<ClipItem>& items() const { return m_items; }
    const std::vector<Pinboard>& pinboards() const { return m_pinboards; }
    bool isLoaded() const { return m_isLoaded; }
    const std::optional<QString>& shortcutProblem() const { return m_shortcutProblem; }
    const std::optional<QString>& lastSkip() const { return m_lastSkip; }
    void setLastSkip(const std::optional<QString>& text);
    const std::optional<QString>& screenshotProblem() const { return m_screenshotProblem; }
    const std::optional<ScreenshotArrival>& lastScreenshot() const { return m_lastScreenshot; }
    // Set by whoever shows arrivals (the notch hub).
    std::function<void(const ScreenshotArrival&)> onScreenshotCopied;
    SystemScreenshotWatcher* screenshotWatcher() { return m_screenshots.get(); }
    void syncScreenshotWatcher();
    void copyScreenshot(const QString& file, int attempt = 1);
    ClipStorage& storage() { return *m_storage; }
    PasteboardWatcher& watcher() { return *m_watcher; }
    std::optional<KeyCombo> effectiveShortcut() const { return m_settings.effectiveShortcut(); }

    // On and not paused.
    bool isActive() const;
    // A pause later than now is set.
    bool isPaused() const;
    static bool isUntilResumed(const QDateTime& date);

    // Capture.
    void pasteboardDidChange(std::int64_t count);
    void applyRetention();
    void stopTextRecognition();

    // Edits.
    void pin(const QSet<QUuid>& ids, std::optional<QUuid> pinboard = std::nullopt);
    void unpin(const QSet<QUuid>& ids);
    void remove(const QSet<QUuid>& ids);
    void clear(bool includingPinned);
    void replaceItem(int index, const ClipItem& clip);
    Pinboard createPinboard(const QString& name);
    void renamePinboard(const QUuid& id, const QString& name);
    void movePinboards(const QList<int>& sources, int destination);
    void deletePinboard(const QUuid& id, bool deletingClips);
    QUuid addDefaultPinboard();
    QString uniquePinboardName(const QString& requested) const;

    // Pausing and the picker's shortcut.
    void pause(int minutes, bool untilResumed);
    void pauseUntilTomorrow();
    void resume();
    void registerShortcut();
    void unregisterShortcut();
    void togglePicker();
    // The picker's show / close / visibility, set by whoever owns the picker.
    struct PickerHooks {
        std::function<bool()> isVisible;
        std::function<void()> show;
        std::function<void()> close; // also invalidates its pending delivery
    };
    void setPickerHooks(PickerHooks hooks) { m_picker = std::move(hooks); }

    // Delivery.
    void deliver(const ClipItem& clip, Delivery delivery, std::function<bool()> isCurrent, DeliveryDone done);
    void deliverCombined(const std::vector<ClipItem>& clips, std::function<bool()> isCurrent, DeliveryDone done);
    void plainText(const ClipItem& clip, std::function<void(std::optional<QString>)> done);
    // Reads one stored representation file on the storage queue; `done` runs
    // on the main loop with the bytes, or none when unreadable.
    void readRepresentation(const QUuid& id, const QString& file, std::function<void(std::optional<QByteArray>)> done);
    void copyEditedImage(const QUuid& id, const QByteArray& png);

    // Saving.
    void scheduleSave();
    void flushPendingSave();
    bool hasPendingSave() const;
    // Blocks until the background queues are idle (tests, benchmarks).
    void waitForBackground();

Q_SIGNALS:
    void changed();

private:
    struct Pending;
    void load();
    void finishLoading(ClipIndex index, bool wasRead);
    void settingsDidChange(const ClipboardSettings& previous);
    void updateWatching();
    void capture(std::int64_t count);
    void applyOutcome(std::int64_t count, std::int64_t startEpoch, CaptureResult result);
    void finishCapture();
    void noteOwnCopy(const QUuid& id);
    void applyEditReplacement(std::int64_t count, const QUuid& id);
    void addCapturedClip(std::int64_t count, const QUuid& id, CapturedClip clip, std::vector<ClipItem::Representation> reps,
                         std::int64_t storedBytes);
    void scheduleTextRecognition(const ClipItem& clip);
    void finishTextRecognition(const QUuid& id, std::optional<QString> text);
    void markDelivered(const QUuid& id);
    void write(std::vector<std::vector<PasteboardEntry>> items, const std::optional<QUuid>& itemID,
               const std::optional<QString>& message, DeliveryDone done);
    std::optional<QString> frontmostBundleID() const;
    void log(const QString& line) const;
    void notify() { Q_EMIT changed(); }

    Environment m_env;
    ClipboardSettings m_settings;
    std::vector<ClipItem> m_items;
    std::vector<Pinboard> m_pinboards;
    bool m_isLoaded = false;
    std::optional<QString> m_shortcutProblem;
    std::optional<QString> m_lastSkip;
    std::optional<QString> m_screenshotProblem;
    std::optional<ScreenshotArrival> m_lastScreenshot;
    std::unique_ptr<SystemScreenshotWatcher> m_screenshots;
    std::unique_ptr<ClipStorage> m_storage;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    std::unique_ptr<HotKey> m_hotKey;
    PickerHooks m_picker;
    std::int64_t m_epoch = 0;
    bool m_capturing = false;
    std::optional<std::int64_t> m_pendingChange;
    std::optional<std::pair<QUuid, std::int64_t>> m_editReplacement;
    std::map<QUuid, QUuid> m_replacedBy;
    std::unique_ptr<Pending> m_pending; // timers, recognition flags
    // Queues last: destroying the store waits for their jobs first.
    std::unique_ptr<ClipWorkQueue> m_storageQueue;
    std::unique_ptr<ClipWorkQueue> m_captureQueue;
    std::unique_ptr<ClipWorkQueue> m_recognitionQueue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
