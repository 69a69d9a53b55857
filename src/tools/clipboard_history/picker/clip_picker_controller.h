#pragma once

// Opens and closes the clipboard picker, turns its keys into commands and
// delivers the chosen clips: copy, paste into the app the user came from,
// pin, re-pin and delete. The panel and view are attached through hooks so
// the rules run without a window.

#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "tools/clipboard_history/picker/clip_picker_session.h"
#include "model/seam/menu_entry.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

namespace vantrel {

class AppLookup;
class MainLoop;
class Pasteboard;
class PasteKeys;
class PointerMonitor;
class Workspace;

// The screen the picker opens on, as an index into `screens` (global
// rectangles, origin top-left): the one holding a point just inside the
// target window's top-left corner, else the one under the pointer, else the
// primary one; -1 without screens.
int pickerScreen(const std::vector<QRect>& screens, std::optional<QPointF> targetWindowTopLeft, QPointF pointer,
                 int primary);

class ClipPickerController final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        MainLoop* loop = nullptr;
        Pasteboard* pasteboard = nullptr;
        PasteKeys* keys = nullptr;                     // none: no paste target, no direct paste
        std::function<void(const QString&)> showToast; // the app's toast, with the clipboard symbol
        std::function<void()> beep;
        std::function<void()> confirmClear;            // the "Clear clipboard history?" alert
        // Shows the files that still exist in the file manager (off the main thread).
        std::function<void(const std::vector<ClipItem::FileReference>&)> showFiles;
        bool inlineBackground = false;
        // Where file checks run; none: the shared file-check pool.
        std::function<void(std::function<void()>)> fileChecks;
        const AppLookup* apps = nullptr;               // app names and file icons; none: identifiers only
        // Clicks into other apps close the picker; none: no such monitor.
        PointerMonitor* pointer = nullptr;
        // Another app coming forward, or the target quitting, closes it.
        Workspace* workspace = nullptr;
        // Announced for assistive technologies at each opening, high priority.
        std::function<void(const QString& text, int priority)> announce;
        // The system's Reduce Motion setting; none: off.
        std::function<bool()> reduceMotion;
    };
    // The window side: set by the panel that shows the picker.
    struct Presenter {
        std::function<void(ClipPickerController&)> present;
        std::function<void()> dismiss;
        std::function<bool()> isVisible;
        std::function<bool()> searchHasSelectedText;
        // The panel's frame in global coordinates: clicks inside it are its own.
        std::function<QRect()> frame;
    };

    ClipPickerController(ClipboardHistoryStore& store, Environment environment, QObject* parent = nullptr);
    ~ClipPickerController() override;

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    ClipPickerSession* session() const { return m_session.get(); }
    const AppLookup* apps() const { return m_env.apps; }
    MainLoop* loop() const { return m_env.loop; }
    bool reduceMotion() const { return m_env.reduceMotion && m_env.reduceMotion(); }
    // Runs a job off the main thread, or at once where the environment runs inline.
    void runInBackground(std::function<void()> job) const;
    // The loop's time, so ages read the same in the app and on virtual time.
    QDateTime now() const;
    ClipboardHistoryStore* store() const { return m_store.data(); }
    PickerDeliveries& deliveries() { return *m_deliveries; }
    bool isOpen() const { return m_session && (!m_presenter.isVisible || m_presenter.isVisible()); }
    const std::optional<QString>& lastToast() const { return m_lastToast; }
    const std::optional<QString>& lastAnnouncement() const { return m_lastAnnouncement; }
    bool isWatching() const { return m_clickMonitor.has_value() || m_appObserver != 0; }

    void show();
    void close();
    // A click outside, another app in front, the panel losing focus.
    void cancelAndClose();
    // The target app quit or another app came forward.
    void appDidChange(std::int32_t pid, bool terminated);

    bool handleKey(std::uint16_t keyCode, std::uint64_t flags, const QString& charactersIgnoringModifiers);
    std::vector<QUuid> chosenIDs();

    void deliver(ClipboardHistoryStore::Delivery delivery, const std::vector<QUuid>& ids);
    void togglePin(const std::vector<QUuid>& ids);
    void pinToNextBoard(const std::vector<QUuid>& ids);
    void deleteChosen(const std::vector<QUuid>& ids);
    void clearHistory();
    // The right-click menu of a row: acts on the marked clips when the row is
    // one of several marked, else on the row alone.
    std::vector<MenuEntry> contextMenu(const ClipItem& clip);

Q_SIGNALS:
    void changed();

private:
    class Source;
    void startWatching();
    void stopWatching();
    void setMessage(const std::optional<QString>& message);
    void toast(const QString& text);

    QPointer<ClipboardHistoryStore> m_store;
    Environment m_env;
    Presenter m_presenter;
    std::unique_ptr<Source> m_source;
    std::unique_ptr<ClipPickerSession> m_session;
    std::shared_ptr<PickerDeliveries> m_deliveries = std::make_shared<PickerDeliveries>();
    std::optional<QString> m_lastToast;
    std::optional<QString> m_lastAnnouncement;
    std::optional<std::uint64_t> m_clickMonitor;
    std::uint64_t m_appObserver = 0;
};

} // namespace vantrel
