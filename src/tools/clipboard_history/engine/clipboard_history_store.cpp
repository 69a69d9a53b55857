#include "tools/clipboard_history/engine/clipboard_history_store.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "platform/core/user_defaults.h"
#include "platform/metadata/picture_recognition.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/windows/window_server.h"
#include "tools/clipboard_history/engine/clip_capture.h"
#include "tools/clipboard_history/engine/clip_content.h"
#include "tools/clipboard_history/engine/clip_search.h"
#include "tools/clipboard_history/engine/clip_storage.h"
#include "tools/clipboard_history/engine/pasteboard_watcher.h"
#include "tools/clipboard_history/engine/clip_work_queue.h"
#include "tools/clipboard_history/engine/system_screenshot_watcher.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>
#include <atomic>

namespace vantrel {

namespace {

constexpr qint64 kOcrPixelLimit = 40'000'000;
// A pause "until resumed": the distant future, give or take a stored year.
bool endsInDistantFuture(const QDateTime& date) { return date >= distantFuture().addYears(-1); }

QString plainTextType() { return QString::fromLatin1(pasteboard_types::kPlainText); }

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t')) ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t')) --end;
    return text.mid(start, end - start);
}

} // namespace

// What a capture's background read hands back.
struct CaptureResult {
    ClipCapture::Outcome outcome;
};

struct ClipboardHistoryStore::Pending {
    ScopedTimer save;
    bool saveScheduled = false;
    ScopedTimer pauseTimer;
    std::map<QUuid, std::shared_ptr<std::atomic<bool>>> ocrTasks;
};

ClipboardHistoryStore::ClipboardHistoryStore(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_pending(std::make_unique<Pending>()) {
    const auto mode = m_env.inlineQueues ? ClipWorkQueue::Mode::inlined : ClipWorkQueue::Mode::thread;
    m_storageQueue = std::make_unique<ClipWorkQueue>(mode);
    m_captureQueue = std::make_unique<ClipWorkQueue>(mode);
    m_recognitionQueue = std::make_unique<ClipWorkQueue>(mode);
    m_storage = std::make_unique<ClipStorage>(m_env.root);
    m_watcher = std::make_unique<PasteboardWatcher>(*m_env.loop, *m_env.pasteboard);
    if (m_env.places)
        m_screenshots = std::make_unique<SystemScreenshotWatcher>(*m_env.loop, *m_env.places, m_env.folderAccess,
                                                                  m_env.inlineQueues);
    if (m_env.hotKeys) m_hotKey = std::make_unique<HotKey>(*m_env.hotKeys, kHotKeyLabel);
    if (m_env.defaults) m_settings = ClipboardSettings::load(*m_env.defaults);
    m_watcher->onChange = [this](std::int64_t count) { pasteboardDidChange(count); };
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { flushPendingSave(); });
    m_env.loop->post([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired()) load();
    });
}

ClipboardHistoryStore::~ClipboardHistoryStore() {
    flushPendingSave();
    for (auto& [id, flag] : m_pending->ocrTasks) flag->store(true);
    m_alive.reset();
    m_watcher->stop();
    m_screenshots.reset();
    // The queues finish their jobs before anything they read goes.
    m_recognitionQueue.reset();
    m_captureQueue.reset();
    m_storageQueue.reset();
}

void ClipboardHistoryStore::log(const QString& line) const {
    if (m_env.log) m_env.log(QStringLiteral("ClipboardHistory: ") + line);
}

// ---- loading and saving ----

void ClipboardHistoryStore::load() {
    const ClipStorage storage = *m_storage;
    const QDateTime now = m_env.loop->clock().now();
    MainLoop* loop = m_env.loop;
    std::weak_ptr<bool> alive = m_alive;
    m_storageQueue->run([this, storage, now, loop, alive] {
        ClipStorage::Loaded loaded = storage.loadIndex(now);
        if (loaded.setAside) {
            loop->post([this, alive, copy = *loaded.setAside] {
                if (!alive.expired()) log(QStringLiteral("history.json could not be read whole; kept a copy as ") + copy);
            });
        }
        loop->post([this, alive, index = std::move(loaded.index), read = loaded.read]() mutable {
            if (!alive.expired()) finishLoading(std::move(index), read);
        });
    });
}

void ClipboardHistoryStore::finishLoading(ClipIndex index, bool wasRead) {
    m_items = std::move(index.items);
    m_pinboards = std::move(index.pinboards);
    if (m_pinboards.empty()) m_pinboards.push_back({QUuid::createUuid(), QStringLiteral("Pinned")});
    QSet<QUuid> keep;
    for (const ClipItem& clip : m_items) keep.insert(clip.id);
    // Nothing read: no sweep, so a history that failed to load loses no folder.
    if (wasRead) {
        const ClipStorage storage = *m_storage;
        m_storageQueue->run([storage, keep] { storage.removeOrphans(keep); });
    }
    m_isLoaded = true;
    for (const ClipItem& clip : m_items)
        if (clip.ocrState == ClipItem::OCRState::pending) scheduleTextRecognition(clip);
    applyRetention();
    registerShortcut();
    updateWatching();
    syncScreenshotWatcher();
    notify();
}

void ClipboardHistoryStore::scheduleSave() {
    m_pending->saveScheduled = true;
    m_pending->save.after(*m_env.loop, kSaveDelay, [this] {
        m_pending->saveScheduled = false;
        // Encoding runs on the storage queue with copies of the lists.
        ClipIndex index{1, m_items, m_pinboards};
        const ClipStorage storage = *m_storage;
        m_storageQueue->run([storage, index = std::move(index)] { storage.writeIndex(encodeClipIndex(index)); });
    });
}

bool ClipboardHistoryStore::hasPendingSave() const { return m_pending->saveScheduled; }

void ClipboardHistoryStore::flushPendingSave() {
    if (!m_isLoaded || !m_pending->saveScheduled) return;
    m_pending->save.reset();
    m_pending->saveScheduled = false;
    if (m_storageQueue) m_storageQueue->waitForIdle();
    m_storage->writeIndex(encodeClipIndex(ClipIndex{1, m_items, m_pinboards}));
}

void ClipboardHistoryStore::waitForBackground() {
    m_captureQueue->waitForIdle();
    m_recognitionQueue->waitForIdle();
    m_storageQueue->waitForIdle();
}

// ---- settings ----

void ClipboardHistoryStore::setSettings(const ClipboardSettings& settings) {
    const ClipboardSettings previous = m_settings;
    m_settings = settings;
    settingsDidChange(previous);
}

void ClipboardHistoryStore::setLastSkip(const std::optional<QString>& text) {
    if (m_lastSkip == text) return;
    m_lastSkip = text;
    notify();
}

void ClipboardHistoryStore::settingsDidChange(const ClipboardSettings& p) {
    const ClipboardSettings& n = m_settings;
    if (n == p) return;
    if (m_env.defaults) n.save(*m_env.defaults);
    if (n.effectiveShortcut() != p.effectiveShortcut() || n.isOn != p.isOn) registerShortcut();
    if (n.isOn != p.isOn || n.pausedUntil != p.pausedUntil) updateWatching();
    if (n.maxItems != p.maxItems || n.maxAgeDays != p.maxAgeDays || n.maxImageStorageMB != p.maxImageStorageMB)
        applyRetention();
    if (p.recognizesImageText && !n.recognizesImageText) stopTextRecognition();
    if (n.isOn != p.isOn || n.copiesScreenshots != p.copiesScreenshots) syncScreenshotWatcher();
    notify();
}

bool ClipboardHistoryStore::isActive() const {
    if (!m_settings.isOn) return false;
    return !m_settings.pausedUntil || *m_settings.pausedUntil <= m_env.loop->clock().now();
}

bool ClipboardHistoryStore::isPaused() const {
    return m_settings.pausedUntil && *m_settings.pausedUntil > m_env.loop->clock().now();
}

bool ClipboardHistoryStore::isUntilResumed(const QDateTime& date) { return endsInDistantFuture(date); }

void ClipboardHistoryStore::registerShortcut() {
    if (!m_hotKey) return;
    const auto combo = m_settings.effectiveShortcut();
    std::optional<QString> problem;
    if (m_settings.isOn && combo) {
        if (auto typing = combo->typingProblem()) {
            m_hotKey->unregister();
            problem = typing;
        } else {
            std::weak_ptr<bool> alive = m_alive;
            const bool ok = m_hotKey->registerCombo(*combo, false, [this, alive] {
                if (!alive.expired()) togglePicker();
            });
            if (!ok)
                problem = combo->displayString() +
                          QStringLiteral(" is already used by another app or by macOS. Choose a different shortcut.");
        }
    } else {
        m_hotKey->unregister();
    }
    if (problem != m_shortcutProblem) {
        m_shortcutProblem = problem;
        notify();
    }
}

void ClipboardHistoryStore::unregisterShortcut() {
    if (m_hotKey) m_hotKey->unregister();
}

void ClipboardHistoryStore::updateWatching() {
    m_pending->pauseTimer.reset();
    if (isActive() && m_isLoaded) {
        m_watcher->start();
    } else {
        m_watcher->stop();
        ++m_epoch;
        m_pendingChange.reset();
        if (!m_settings.isOn) {
            stopTextRecognition();
            if (m_picker.close) m_picker.close();
        }
    }
    const QDateTime now = m_env.loop->clock().now();
    if (m_settings.pausedUntil && *m_settings.pausedUntil > now && !endsInDistantFuture(*m_settings.pausedUntil)) {
        const double seconds = double(now.msecsTo(*m_settings.pausedUntil)) / 1000.0;
        m_pending->pauseTimer.after(*m_env.loop, seconds, [this] { resume(); });
    }
}

void ClipboardHistoryStore::pause(int minutes, bool untilResumed) {
    ClipboardSettings next = m_settings;
    next.pausedUntil = untilResumed ? distantFuture() : m_env.loop->clock().now().addSecs(qint64(minutes) * 60);
    setSettings(next);
}

void ClipboardHistoryStore::pauseUntilTomorrow() {
    ClipboardSettings next = m_settings;
    const QDateTime tomorrow = m_env.loop->clock().now().addSecs(86'400).toLocalTime();
    next.pausedUntil = QDateTime(tomorrow.date(), QTime(0, 0), tomorrow.timeZone()).toUTC();
    setSettings(next);
}

void ClipboardHistoryStore::resume() {
    ClipboardSettings next = m_settings;
    next.pausedUntil.reset();
    setSettings(next);
}

void ClipboardHistoryStore::togglePicker() {
    if (!m_settings.isOn) return;
    if (m_picker.isVisible && m_picker.isVisible()) {
        if (m_picker.close) m_picker.close();
    } else if (m_picker.show) {
        m_picker.show();
    }
}

// ---- screenshots ----

void ClipboardHistoryStore::syncScreenshotWatcher() {
    if (!m_screenshots) return;
    std::weak_ptr<bool> alive = m_alive;
    m_screenshots->onScreenshot = [this, alive](const QString& file) {
        if (!alive.expired()) copyScreenshot(file);
    };
    m_screenshots->onProblem = [this, alive](const std::optional<QString>& problem) {
        if (alive.expired() || problem == m_screenshotProblem) return;
        m_screenshotProblem = problem;
        notify();
    };
    if (m_settings.isOn && m_settings.copiesScreenshots && m_isLoaded) {
        m_screenshots->start();
        return;
    }
    m_screenshots->stop();
    if (m_screenshotProblem) {
        m_screenshotProblem.reset();
        notify();
    }
}

void ClipboardHistoryStore::copyScreenshot(const QString& file, int attempt) {
    MainLoop* loop = m_env.loop;
    std::weak_ptr<bool> alive = m_alive;
    m_recognitionQueue->run([this, file, attempt, loop, alive] {
        auto loaded = SystemScreenshotWatcher::loadScreenshotImage(file);
        loop->post([this, alive, file, attempt, loaded] {
            if (alive.expired()) return;
            if (!loaded) {
                // A file still being written: try again a little later, four reads in all.
                if (attempt < 4) {
                    std::weak_ptr<bool> again = m_alive;
                    m_env.loop->after(0.4, [this, again, file, attempt] {
                        if (!again.expired()) copyScreenshot(file, attempt + 1);
                    });
                }
                return;
            }
            if (!m_settings.isOn || !m_settings.copiesScreenshots) return;
            PasteboardItemData item{{QString::fromLatin1(pasteboard_types::kPNG), loaded->png}};
            m_env.pasteboard->write({item});
            m_lastScreenshot = ScreenshotArrival{QUuid::createUuid(), loaded->thumbnail, loaded->pixelSize,
                                                 m_env.loop->clock().now()};
            notify();
            if (onScreenshotCopied) onScreenshotCopied(*m_lastScreenshot);
        });
    });
}

// ---- capture ----

std::optional<QString> ClipboardHistoryStore::frontmostBundleID() const {
    if (!m_env.windows) return std::nullopt;
    auto front = m_env.windows->frontmostApplication();
    if (!front || front->bundleIdentifier.isEmpty()) return std::nullopt;
    return front->bundleIdentifier;
}

void ClipboardHistoryStore::pasteboardDidChange(std::int64_t count) {
    if (!isActive() || m_watcher->isOwnWrite(count)) return;
    if (m_capturing) {
        m_pendingChange = count;
        return;
    }
    capture(count);
}

void ClipboardHistoryStore::capture(std::int64_t count) {
    m_capturing = true;
    const ClipboardSettings settings = m_settings;
    const std::int64_t startEpoch = m_epoch;
    const auto front = frontmostBundleID();
    Pasteboard* pasteboard = m_env.pasteboard;
    MainLoop* loop = m_env.loop;
    std::weak_ptr<bool> alive = m_alive;
    m_captureQueue->run([this, pasteboard, count, settings, front, loop, alive, startEpoch] {
        CaptureResult result{ClipCapture::read(*pasteboard, count, settings, front)};
        loop->post([this, alive, count, startEpoch, result = std::move(result)]() mutable {
            if (!alive.expired()) applyOutcome(count, startEpoch, std::move(result));
        });
    });
}

void ClipboardHistoryStore::applyOutcome(std::int64_t count, std::int64_t startEpoch, CaptureResult result) {
    auto& outcome = result.outcome;
    if (auto* own = std::get_if<ClipCapture::OwnWrite>(&outcome)) {
        if (own->id) noteOwnCopy(*own->id);
    } else if (auto* skipped = std::get_if<ClipCapture::Skipped>(&outcome)) {
        const QTime time = m_env.loop->clock().now().toLocalTime().time();
        setLastSkip(QStringLiteral("Skipped a copy (") + skipped->reason + QStringLiteral(") at ") +
                    QLocale().toString(time, QLocale::ShortFormat) + QStringLiteral("."));
        log(QStringLiteral("Skipped a copy: ") + skipped->reason);
    } else if (std::holds_alternative<ClipCapture::ChangedDuringRead>(outcome)) {
        m_watcher->recheckSoon();
    } else if (auto* clip = std::get_if<ClipCapture::Clip>(&outcome)) {
        if (m_epoch == startEpoch && isActive()) {
            CapturedClip captured = std::move(clip->clip);
            auto same = std::find_if(m_items.begin(), m_items.end(), [&](const ClipItem& item) {
                return item.contentHash == captured.contentHash && item.kind == captured.kind;
            });
            if (same != m_items.end()) {
                ClipItem x = *same;
                m_items.erase(same);
                x.date = m_env.loop->clock().now();
                x.copyCount += 1;
                if (!x.sourceBundleID) x.sourceBundleID = captured.sourceBundleID;
                m_items.insert(m_items.begin(), x);
                applyEditReplacement(count, x.id);
                scheduleSave();
                notify();
            } else {
                const QUuid id = QUuid::createUuid();
                const ClipStorage storage = *m_storage;
                MainLoop* loop = m_env.loop;
                std::weak_ptr<bool> alive = m_alive;
                m_storageQueue->run([this, storage, id, captured = std::move(captured), loop, alive, count, startEpoch] {
                    auto written = storage.writeItem(captured, id);
                    if (!written) storage.removeItems({id});
                    loop->post([this, alive, written, id, captured, count, startEpoch, storage]() mutable {
                        if (alive.expired()) return;
                        if (!written) {
                            log(QStringLiteral("Couldn't save a copy to disk."));
                        } else if (m_epoch != startEpoch || !isActive()) {
                            m_storageQueue->run([storage, id] { storage.removeItems({id}); });
                        } else {
                            addCapturedClip(count, id, std::move(captured), written->representations,
                                            written->storedBytes);
                        }
                        finishCapture();
                    });
                });
                return; // the write finishes the capture
            }
        }
    }
    finishCapture();
}

void ClipboardHistoryStore::finishCapture() {
    m_capturing = false;
    if (m_pendingChange) {
        const std::int64_t next = *m_pendingChange;
        m_pendingChange.reset();
        capture(next);
    }
}

void ClipboardHistoryStore::addCapturedClip(std::int64_t count, const QUuid& id, CapturedClip c,
                                            std::vector<ClipItem::Representation> reps, std::int64_t storedBytes) {
    ClipItem clip;
    clip.id = id;
    clip.kind = c.kind;
    clip.date = m_env.loop->clock().now();
    clip.firstCopied = m_env.loop->clock().now();
    clip.copyCount = 1;
    clip.preview = c.preview;
    clip.hasMoreText = c.hasMoreText;
    clip.files = c.files;
    clip.contentHash = c.contentHash;
    clip.sourceBundleID = c.sourceBundleID;
    clip.representations = std::move(reps);
    if (c.imageSize) {
        clip.imageWidth = c.imageSize->width();
        clip.imageHeight = c.imageSize->height();
    }
    if (clip.kind == ClipItem::Kind::image)
        clip.ocrState = m_settings.recognizesImageText ? ClipItem::OCRState::pending : ClipItem::OCRState::skipped;
    clip.storedBytes = storedBytes;
    m_items.insert(m_items.begin(), clip);
    if (clip.kind == ClipItem::Kind::image && m_settings.recognizesImageText) scheduleTextRecognition(clip);
    applyEditReplacement(count, id);
    applyRetention();
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::noteOwnCopy(const QUuid& id) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ClipItem& c) { return c.id == id; });
    if (it == m_items.end()) return;
    ClipItem clip = *it;
    m_items.erase(it);
    clip.date = m_env.loop->clock().now();
    m_items.insert(m_items.begin(), clip);
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::applyEditReplacement(std::int64_t count, const QUuid& id) {
    if (!m_editReplacement || m_editReplacement->second != count) return;
    const QUuid edited = m_editReplacement->first;
    m_editReplacement.reset();
    if (edited == id) return;
    m_replacedBy[edited] = id;
    auto e = std::find_if(m_items.begin(), m_items.end(), [&](const ClipItem& c) { return c.id == edited; });
    if (e == m_items.end()) return;
    auto n = std::find_if(m_items.begin(), m_items.end(), [&](const ClipItem& c) { return c.id == id; });
    if (e->pinboardID && n != m_items.end() && !n->pinboardID) n->pinboardID = e->pinboardID;
    remove({edited});
}

void ClipboardHistoryStore::applyRetention() {
    if (!m_isLoaded) return;
    remove(ClipRetention::idsToRemove(m_items, m_settings, m_env.loop->clock().now()));
}

// ---- text recognition ----

void ClipboardHistoryStore::scheduleTextRecognition(const ClipItem& clip) {
    if (!m_settings.recognizesImageText || m_pending->ocrTasks.contains(clip.id)) return;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_pending->ocrTasks[clip.id] = cancelled;
    const QUuid id = clip.id;
    const QString name = clip.representations.empty() ? QString() : clip.representations.front().file;
    const ClipStorage storage = *m_storage;
    PictureRecognition* recognition = m_env.recognition;
    MainLoop* loop = m_env.loop;
    std::weak_ptr<bool> alive = m_alive;
    m_recognitionQueue->run([this, id, name, storage, recognition, loop, alive, cancelled] {
        std::optional<QString> text;
        const QString path = storage.itemFolder(id) + u'/' + name;
        const bool readable = !name.isEmpty() && storage.readRepresentation(id, name).has_value();
        if (readable && recognition && !cancelled->load()) {
            QImageReader reader(path);
            const QSize size = reader.size();
            if (size.isValid() && qint64(size.width()) * size.height() <= kOcrPixelLimit) {
                RecognitionHandle handle(cancelled.get());
                text = recognition->readText(path, handle);
            }
        }
        loop->post([this, alive, id, text, cancelled] {
            if (alive.expired() || cancelled->load()) return;
            finishTextRecognition(id, text);
        });
    });
}

void ClipboardHistoryStore::finishTextRecognition(const QUuid& id, std::optional<QString> text) {
    m_pending->ocrTasks.erase(id);
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ClipItem& c) { return c.id == id; });
    if (it == m_items.end() || it->ocrState != ClipItem::OCRState::pending) return;
    if (text) {
        it->ocrText = text->isEmpty() ? std::nullopt : std::optional<QString>(*text);
        it->ocrState = ClipItem::OCRState::done;
    } else {
        it->ocrState = ClipItem::OCRState::failed;
    }
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::stopTextRecognition() {
    for (auto& [id, flag] : m_pending->ocrTasks) flag->store(true);
    m_pending->ocrTasks.clear();
    bool any = false;
    for (ClipItem& clip : m_items)
        if (clip.ocrState == ClipItem::OCRState::pending) {
            clip.ocrState = ClipItem::OCRState::skipped;
            any = true;
        }
    if (any) notify();
}

// ---- edits ----

void ClipboardHistoryStore::pin(const QSet<QUuid>& ids, std::optional<QUuid> pinboard) {
    // A pinboard id no pinboard has counts as none.
    if (pinboard && std::none_of(m_pinboards.begin(), m_pinboards.end(), [&](const Pinboard& p) { return p.id == *pinboard; }))
        pinboard.reset();
    const QUuid target = pinboard ? *pinboard : (m_pinboards.empty() ? addDefaultPinboard() : m_pinboards.front().id);
    for (ClipItem& clip : m_items)
        if (ids.contains(clip.id)) clip.pinboardID = target;
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::unpin(const QSet<QUuid>& ids) {
    for (ClipItem& clip : m_items)
        if (ids.contains(clip.id)) clip.pinboardID.reset();
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::remove(const QSet<QUuid>& ids) {
    if (ids.isEmpty()) return;
    for (const QUuid& id : ids) {
        auto it = m_pending->ocrTasks.find(id);
        if (it == m_pending->ocrTasks.end()) continue;
        it->second->store(true);
        m_pending->ocrTasks.erase(it);
    }
    std::erase_if(m_items, [&](const ClipItem& c) { return ids.contains(c.id); });
    const ClipStorage storage = *m_storage;
    const QList<QUuid> list = ids.values();
    m_storageQueue->run([storage, list] { storage.removeItems(list); });
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::clear(bool includingPinned) {
    ++m_epoch;
    m_pendingChange.reset();
    QSet<QUuid> ids;
    for (const ClipItem& clip : m_items)
        if (includingPinned || !clip.pinboardID) ids.insert(clip.id);
    remove(ids);
    m_watcher->lastSeen = std::max(m_watcher->lastSeen, m_env.pasteboard->changeCount());
}

void ClipboardHistoryStore::replaceItem(int index, const ClipItem& clip) {
    if (index < 0 || std::size_t(index) >= m_items.size()) return; // a stale index does nothing
    m_items.erase(m_items.begin() + index);
    m_items.insert(m_items.begin(), clip);
    scheduleSave();
    notify();
}

QString ClipboardHistoryStore::uniquePinboardName(const QString& requested) const {
    QString base = trimSpacesAndTabs(requested);
    if (base.isEmpty()) base = QStringLiteral("Pinboard");
    QString candidate = base;
    for (int n = 2; std::any_of(m_pinboards.begin(), m_pinboards.end(), [&](const Pinboard& p) { return p.name == candidate; });
         ++n)
        candidate = base + u' ' + QString::number(n);
    return candidate;
}

Pinboard ClipboardHistoryStore::createPinboard(const QString& name) {
    Pinboard board{QUuid::createUuid(), uniquePinboardName(name)};
    m_pinboards.push_back(board);
    scheduleSave();
    notify();
    return board;
}

void ClipboardHistoryStore::renamePinboard(const QUuid& id, const QString& name) {
    auto it = std::find_if(m_pinboards.begin(), m_pinboards.end(), [&](const Pinboard& p) { return p.id == id; });
    if (it == m_pinboards.end()) return;
    const QString trimmed = trimSpacesAndTabs(name);
    if (trimmed.isEmpty()) return;
    it->name = trimmed;
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::movePinboards(const QList<int>& sources, int destination) {
    std::vector<Pinboard> moving, rest;
    int adjusted = destination;
    for (int i = 0; i < int(m_pinboards.size()); ++i) {
        if (sources.contains(i)) {
            moving.push_back(m_pinboards[std::size_t(i)]);
            if (i < destination) --adjusted;
        } else {
            rest.push_back(m_pinboards[std::size_t(i)]);
        }
    }
    adjusted = std::clamp(adjusted, 0, int(rest.size()));
    rest.insert(rest.begin() + adjusted, moving.begin(), moving.end());
    m_pinboards = std::move(rest);
    scheduleSave();
    notify();
}

void ClipboardHistoryStore::deletePinboard(const QUuid& id, bool deletingClips) {
    QSet<QUuid> clips;
    for (const ClipItem& clip : m_items)
        if (clip.pinboardID == id) clips.insert(clip.id);
    if (deletingClips) remove(clips);
    else unpin(clips);
    std::erase_if(m_pinboards, [&](const Pinboard& p) { return p.id == id; });
    scheduleSave();
    notify();
}

QUuid ClipboardHistoryStore::addDefaultPinboard() {
    Pinboard board{QUuid::createUuid(), QStringLiteral("Pinned")};
    m_pinboards.push_back(board);
    return board.id;
}

// ---- delivery ----

void ClipboardHistoryStore::readRepresentation(const QUuid& id, const QString& file,
                                               std::function<void(std::optional<QByteArray>)> done) {
    const ClipStorage storage = *m_storage;
    MainLoop* loop = m_env.loop;
    std::weak_ptr<bool> alive = m_alive;
    m_storageQueue->run([storage, id, file, loop, alive, done] {
        auto bytes = storage.readRepresentation(id, file);
        loop->post([alive, bytes = std::move(bytes), done] {
            if (!alive.expired()) done(bytes);
        });
    });
}

void ClipboardHistoryStore::plainText(const ClipItem& clip, std::function<void(std::optional<QString>)> done) {
    auto fromStored = [this, clip, done](std::optional<QString> fallback) {
        auto rep = std::find_if(clip.representations.begin(), clip.representations.end(),
                                [](const auto& r) { return r.type == plainTextType(); });
        if (rep == clip.representations.end()) {
            done(fallback);
            return;
        }
        const ClipStorage storage = *m_storage;
        MainLoop* loop = m_env.loop;
        std::weak_ptr<bool> alive = m_alive;
        m_storageQueue->run([storage, id = clip.id, file = rep->file, loop, alive, done, fallback] {
            auto bytes = storage.readRepresentation(id, file);
            loop->post([alive, bytes, done, fallback] {
                if (alive.expired()) return;
                done(bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : fallback);
            });
        });
    };
    switch (clip.kind) {
    case ClipItem::Kind::files: {
        QStringList paths;
        for (const auto& f : clip.files) paths << f.path;
        done(paths.join(u'\n'));
        return;
    }
    case ClipItem::Kind::image: fromStored(std::nullopt); return;
    default:
        if (clip.hasMoreText) fromStored(clip.preview);
        else done(clip.preview.isEmpty() ? std::nullopt : std::optional<QString>(clip.preview));
    }
}

void ClipboardHistoryStore::write(std::vector<PasteboardItemData> items, const std::optional<QUuid>& itemID,
                                  const std::optional<QString>& message, DeliveryDone done) {
    const std::int64_t before = m_env.pasteboard->changeCount();
    m_watcher->noteOwnWrite(before + 1);
    if (!items.empty())
        items.front().push_back({ownWriteType(), (itemID ? ClipStorage::uuidName(*itemID) : QStringLiteral("combined")).toUtf8()});
    auto count = m_env.pasteboard->write(items);
    if (!count) {
        done({std::nullopt, message});
        return;
    }
    m_watcher->noteOwnWrite(*count);
    m_watcher->lastSeen = std::max(m_watcher->lastSeen, *count);
    if (itemID) markDelivered(*itemID);
    done({count, message});
}

void ClipboardHistoryStore::markDelivered(const QUuid& id) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ClipItem& c) { return c.id == id; });
    if (it == m_items.end()) return;
    ClipItem copy = *it;
    copy.date = m_env.loop->clock().now();
    replaceItem(int(it - m_items.begin()), copy);
}

void ClipboardHistoryStore::deliver(const ClipItem& clip, Delivery delivery, std::function<bool()> isCurrent,
                                    DeliveryDone done) {
    auto current = [isCurrent] { return !isCurrent || isCurrent(); };
    if (delivery == Delivery::copyRecognizedText) {
        if (!clip.ocrText || clip.ocrText->isEmpty()) {
            done({std::nullopt, QStringLiteral("No text was found in this image.")});
            return;
        }
        if (!current()) {
            done({});
            return;
        }
        write({{{plainTextType(), clip.ocrText->toUtf8()}}}, clip.id, std::nullopt, done);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    if (delivery == Delivery::pastePlainText) {
        plainText(clip, [this, alive, clip, current, done](std::optional<QString> text) {
            if (alive.expired()) return;
            if (!text) {
                done({std::nullopt, QStringLiteral("This item has no text.")});
                return;
            }
            if (!current()) {
                done({});
                return;
            }
            write({{{plainTextType(), text->toUtf8()}}}, clip.id, std::nullopt, done);
        });
        return;
    }
    const ClipStorage storage = *m_storage;
    MainLoop* loop = m_env.loop;
    m_storageQueue->run([this, storage, clip, loop, alive, current, done] {
        std::vector<PasteboardItemData> items;
        std::optional<QString> message;
        if (clip.kind == ClipItem::Kind::files) {
            int missing = 0;
            for (const auto& ref : clip.files) {
                auto path = ref.resolve();
                if (!path) {
                    ++missing;
                    continue;
                }
                items.push_back({{QString::fromLatin1(pasteboard_types::kFileURL), QUrl::fromLocalFile(*path).toEncoded()},
                                 {plainTextType(), path->toUtf8()}});
            }
            if (items.empty()) message = QStringLiteral("These files are no longer where they were.");
            else if (missing > 0)
                message = QString::number(missing) + QStringLiteral(" of the files are missing; the rest were used.");
        } else {
            PasteboardItemData item;
            for (const auto& rep : clip.representations)
                if (auto bytes = storage.readRepresentation(clip.id, rep.file)) item.push_back({rep.type, *bytes});
            if (item.empty()) message = QStringLiteral("This item's data is missing.");
            else items.push_back(std::move(item));
        }
        loop->post([this, alive, clip, items = std::move(items), message, current, done]() mutable {
            if (alive.expired()) return;
            if (items.empty()) {
                done({std::nullopt, message});
                return;
            }
            if (!current()) {
                done({});
                return;
            }
            write(std::move(items), clip.id, message, done);
        });
    });
}

void ClipboardHistoryStore::deliverCombined(const std::vector<ClipItem>& clips, std::function<bool()> isCurrent,
                                            DeliveryDone done) {
    if (clips.size() == 1) {
        deliver(clips.front(), Delivery::copy, std::move(isCurrent), std::move(done));
        return;
    }
    struct Gather {
        std::vector<std::optional<QString>> texts;
        std::size_t left = 0;
    };
    auto gather = std::make_shared<Gather>();
    gather->texts.resize(clips.size());
    gather->left = clips.size();
    std::weak_ptr<bool> alive = m_alive;
    auto finish = [this, alive, gather, isCurrent, done] {
        if (alive.expired()) return;
        QStringList parts;
        for (const auto& t : gather->texts)
            if (t) parts << *t;
        if (parts.isEmpty()) {
            done({std::nullopt, QStringLiteral("None of these items has text.")});
            return;
        }
        if (isCurrent && !isCurrent()) {
            done({});
            return;
        }
        write({{{plainTextType(), parts.join(separatorText(m_settings.combineSeparator)).toUtf8()}}}, std::nullopt,
              std::nullopt, done);
    };
    if (clips.empty()) {
        finish();
        return;
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        auto take = [gather, i, finish](std::optional<QString> text) {
            gather->texts[i] = text;
            if (--gather->left == 0) finish();
        };
        if (clips[i].kind == ClipItem::Kind::image) take(clips[i].ocrText);
        else plainText(clips[i], take);
    }
}

void ClipboardHistoryStore::copyEditedImage(const QUuid& id, const QByteArray& png) {
    QUuid target = id;
    for (auto it = m_replacedBy.find(target); it != m_replacedBy.end(); it = m_replacedBy.find(target)) target = it->second;
    PasteboardItemData item{{QString::fromLatin1(pasteboard_types::kPNG), png}};
    auto count = m_env.pasteboard->write({item});
    if (isActive() && count) m_editReplacement = std::make_pair(target, *count);
    else m_editReplacement.reset();
}

} // namespace vantrel
