#include "tools/clipboard_history/picker/clip_picker_controller.h"
#include "tools/clipboard_history/picker/file_availability.h"
#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include "kit/base/main_loop.h"
#include "platform/input/key_codes.h"
#include "platform/input/pointer_monitor.h"
#include "platform/windows/workspace.h"

#include <QThreadPool>

namespace kc = vantrel::keycode;

namespace vantrel {

namespace {

constexpr std::uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000;
constexpr std::uint64_t kModifierMask = kShift | kControl | kOption | kCommand;

} // namespace

int pickerScreen(const std::vector<QRect>& screens, std::optional<QPointF> targetWindowTopLeft, QPointF pointer,
                 int primary) {
    auto holding = [&](QPointF p) {
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (QRectF(screens[i]).contains(p)) return int(i);
        return -1;
    };
    // A point just inside the window's corner, so a window whose frame starts
    // on a screen's edge counts for that screen.
    if (targetWindowTopLeft)
        if (int i = holding(*targetWindowTopLeft + QPointF(20, 20)); i >= 0) return i;
    if (int i = holding(pointer); i >= 0) return i;
    if (primary >= 0 && primary < int(screens.size())) return primary;
    return screens.empty() ? -1 : 0;
}

class ClipPickerController::Source final : public ClipPickerSource {
public:
    explicit Source(ClipboardHistoryStore* store) : m_store(store) {}
    const std::vector<ClipItem>& items() const override { return m_store->items(); }
    const std::vector<Pinboard>& pinboards() const override { return m_store->pinboards(); }
    bool showsNumbers() const override { return m_store->settings().showsNumbers; }

private:
    ClipboardHistoryStore* m_store;
};

ClipPickerController::ClipPickerController(ClipboardHistoryStore& store, Environment environment, QObject* parent)
    : QObject(parent), m_store(&store), m_env(std::move(environment)), m_source(std::make_unique<Source>(&store)) {
    connect(&store, &ClipboardHistoryStore::changed, this, [this] {
        if (m_session) m_session->itemsChanged();
    });
    ClipboardHistoryStore::PickerHooks hooks;
    QPointer<ClipPickerController> self(this);
    hooks.isVisible = [self] { return self && self->isOpen(); };
    hooks.show = [self] { if (self) self->show(); };
    hooks.close = [self] { if (self) self->cancelAndClose(); };
    store.setPickerHooks(std::move(hooks));
}

ClipPickerController::~ClipPickerController() {
    stopWatching();
    if (m_store) m_store->setPickerHooks({});
}

void ClipPickerController::startWatching() {
    stopWatching();
    QPointer<ClipPickerController> self(this);
    if (m_env.pointer) {
        const EventMask mask = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::RightMouseDown) |
                               eventMaskBit(EventType::OtherMouseDown);
        m_clickMonitor = m_env.pointer->addGlobalMonitor(mask, [self](const PlatformEvent& event) {
            if (!self || !self->m_session) return;
            // Where monitors also hear our own windows, a click on the panel is not outside.
            if (self->m_presenter.frame && self->m_presenter.frame().contains(QPointF(event.x, event.y).toPoint())) return;
            self->cancelAndClose();
        });
    }
    if (m_env.workspace) {
        ClipPickerSession* session = m_session.get();
        m_appObserver = m_env.workspace->observeApps([self, session](AppLifecycleEvent event, const WorkspaceApp& app) {
            if (!self || self->m_session.get() != session) return;
            if (event == AppLifecycleEvent::activated) self->appDidChange(app.pid, false);
            else if (event == AppLifecycleEvent::terminated) self->appDidChange(app.pid, true);
        });
    }
}

void ClipPickerController::stopWatching() {
    if (m_clickMonitor && m_env.pointer) m_env.pointer->removeMonitor(*m_clickMonitor);
    m_clickMonitor.reset();
    if (m_appObserver && m_env.workspace) m_env.workspace->removeAppObserver(m_appObserver);
    m_appObserver = 0;
}

void ClipPickerController::runInBackground(std::function<void()> job) const {
    if (m_env.inlineBackground) job();
    else QThreadPool::globalInstance()->start(std::move(job));
}

QDateTime ClipPickerController::now() const {
    return m_env.loop ? m_env.loop->clock().now() : QDateTime::currentDateTime();
}

void ClipPickerController::show() {
    if (!m_store) return;
    m_deliveries->cancel();
    std::optional<PasteTarget> target;
    if (m_env.keys) target = PasteTarget::capture(*m_env.keys);
    // A fresh availability per showing: files that came back are found again.
    std::unique_ptr<FileAvailability> files;
    if (m_env.loop) files = std::make_unique<FileAvailability>(*m_env.loop, m_env.fileChecks);
    m_session = std::make_unique<ClipPickerSession>(target, m_source.get(), m_store.data(), m_env.inlineBackground,
                                                    std::move(files));
    connect(m_session.get(), &ClipPickerSession::changed, this, &ClipPickerController::changed);
    if (m_presenter.present) m_presenter.present(*this);
    startWatching();
    // Every clip of the history counts, not only those the session shows.
    m_lastAnnouncement = QStringLiteral("Clipboard History, ") + QString::number(m_store->items().size()) +
                         QStringLiteral(" items. Type to search.");
    if (m_env.announce) m_env.announce(*m_lastAnnouncement, 90);
    Q_EMIT changed();
}

void ClipPickerController::close() {
    stopWatching();
    if (m_presenter.dismiss) m_presenter.dismiss();
    m_session.reset();
    Q_EMIT changed();
}

void ClipPickerController::cancelAndClose() {
    m_deliveries->cancel();
    close();
}

void ClipPickerController::appDidChange(std::int32_t pid, bool terminated) {
    if (!m_session) return;
    const bool isTarget = m_session->target() && m_session->target()->pid == pid;
    const bool isSelf = m_env.keys && m_env.keys->ownPid() == pid;
    if (terminated ? !isTarget : (isSelf || isTarget)) return;
    if (!m_session->targetLost) {
        m_session->targetLost = true;
        m_session->notify();
    }
    cancelAndClose();
}

void ClipPickerController::setMessage(const std::optional<QString>& message) {
    if (!m_session || m_session->message == message) return;
    m_session->message = message;
    m_session->notify();
}

void ClipPickerController::toast(const QString& text) {
    m_lastToast = text;
    if (m_env.showToast) m_env.showToast(text);
}

std::vector<QUuid> ClipPickerController::chosenIDs() {
    std::vector<QUuid> ids;
    if (!m_session) return ids;
    if (m_session->isSearching()) m_session->runSearch(false);
    for (const ClipItem& clip : m_session->chosenItems()) ids.push_back(clip.id);
    return ids;
}

bool ClipPickerController::handleKey(std::uint16_t keyCode, std::uint64_t flags, const QString& characters) {
    if (!m_store || !m_session) return false;
    const std::uint64_t mods = flags & kModifierMask;
    using D = ClipboardHistoryStore::Delivery;
    auto consumed = [this] {
        if (m_session) m_session->itemsChanged();
        return true;
    };
    const bool noCOC = (mods & (kControl | kOption | kCommand)) == 0;
    if ((keyCode == kc::kUpArrow || keyCode == kc::kDownArrow) && noCOC) {
        if (m_session->isSearching()) m_session->runSearch(false);
        m_session->move(keyCode == kc::kUpArrow ? -1 : 1, mods & kShift);
        return consumed();
    }
    if (keyCode == kc::kEscape) {
        if (m_deliveries->pending) {
            m_deliveries->cancel();
            setMessage(QStringLiteral("Cancelled. Nothing was copied."));
        } else if (m_session->showsPreview) {
            m_session->showsPreview = false;
            m_session->notify();
        } else if (!m_session->query().isEmpty()) {
            m_session->setQuery(QString());
        } else {
            cancelAndClose();
            return true;
        }
        return consumed();
    }
    const bool isReturn = keyCode == kc::kReturn || keyCode == kc::kKeypadEnter;
    if (isReturn && mods == 0) {
        deliver(D::paste, chosenIDs());
        return consumed();
    }
    if (isReturn && mods == kShift) {
        deliver(D::pastePlainText, chosenIDs());
        return consumed();
    }
    if (keyCode == kc::kReturn && mods == kCommand) {
        const auto ids = chosenIDs();
        deliver(ids.size() >= 2 ? D::copyCombined : D::copy, ids);
        return consumed();
    }
    if (keyCode == kc::kTab && (mods == 0 || mods == kShift)) {
        const int index = int(m_session->filter());
        const int next = mods == kShift ? (index + 5) % 6 : (index + 1) % 6;
        m_session->setFilter(ClipSearch::kAllFilters[next]);
        return consumed();
    }
    const QString c = characters.toLower();
    if (mods == kCommand) {
        if (c == u'y') {
            m_session->showsPreview = !m_session->showsPreview;
            m_session->notify();
            return consumed();
        }
        if (c == u'c') {
            if (m_presenter.searchHasSelectedText && m_presenter.searchHasSelectedText()) return false;
            deliver(D::copy, chosenIDs());
            return consumed();
        }
        if (c == u'p') {
            togglePin(chosenIDs());
            return consumed();
        }
        if (c == QChar(0x7F) || c == QChar(0x08) || keyCode == kc::kDelete) {
            deleteChosen(chosenIDs());
            return consumed();
        }
        if (c.size() == 1 && c[0] >= u'1' && c[0] <= u'9' && m_store->settings().showsNumbers) {
            auto clip = m_session->list().item(c[0].unicode() - u'0', m_session->visible());
            if (!clip) {
                if (m_env.beep) m_env.beep();
                return true;
            }
            deliver(D::paste, {clip->id});
            return consumed();
        }
        return false;
    }
    if (mods == (kOption | kCommand) && c == u'c') {
        const auto ids = chosenIDs();
        if (!ids.empty()) deliver(D::copyRecognizedText, {ids.front()});
        return consumed();
    }
    if (mods == (kShift | kCommand) && c == u'c') {
        deliver(D::copyCombined, chosenIDs());
        return consumed();
    }
    if (mods == (kShift | kCommand) && c == u'p') {
        pinToNextBoard(chosenIDs());
        return consumed();
    }
    return false;
}

void ClipPickerController::deliver(ClipboardHistoryStore::Delivery delivery, const std::vector<QUuid>& ids) {
    if (!m_store || !m_session) return;
    std::vector<ClipItem> clips;
    for (const QUuid& id : ids)
        for (const ClipItem& clip : m_store->items())
            if (clip.id == id) {
                clips.push_back(clip);
                break;
            }
    if (clips.empty()) return;
    const std::int64_t token = m_deliveries->begin();
    // What the answer needs, held once (the delivery may outlive the session).
    struct Captured {
        std::optional<PasteTarget> target;
        std::optional<QString> lostName;
        bool wantsPaste = false;
    };
    auto captured = std::make_shared<Captured>();
    if (!m_session->targetLost) captured->target = m_session->target();
    if (m_session->targetLost && m_session->target())
        captured->lostName = m_session->target()->name.value_or(QStringLiteral("the app"));
    using D = ClipboardHistoryStore::Delivery;
    captured->wantsPaste = delivery == D::paste || delivery == D::pastePlainText;
    const bool combined = delivery == D::copyCombined || clips.size() >= 2;
    setMessage(std::nullopt);
    QPointer<ClipPickerController> self(this);
    auto answer = [self, token, captured](const ClipboardHistoryStore::DeliveryResult& result) {
        if (!self || !self->m_deliveries->isCurrent(token)) return;
        self->m_deliveries->finish(token);
        if (!result.changeCount) {
            self->setMessage(result.message.value_or(QStringLiteral("That couldn't be copied.")));
            return;
        }
        self->close();
        ClipboardHistoryStore* store = self->m_store.data();
        auto message = std::make_shared<std::optional<QString>>(result.message);
        if (captured->wantsPaste && store && store->settings().pastesDirectly) {
            if (captured->target && self->m_env.keys && self->m_env.loop && self->m_env.pasteboard) {
                captured->target->paste(*self->m_env.loop, *self->m_env.keys, *self->m_env.pasteboard, *result.changeCount,
                                        PickerDeliveries::check(self->m_deliveries, token),
                                        [self, message](const PasteTarget::Outcome& outcome) {
                                            if (!self) return;
                                            if (outcome.kind == PasteTarget::Outcome::Kind::message)
                                                self->toast(outcome.message);
                                            else if (outcome.kind == PasteTarget::Outcome::Kind::pasted && *message)
                                                self->toast(**message);
                                        });
            } else if (captured->lostName) {
                self->toast(*captured->lostName +
                            QStringLiteral(" is no longer in front. It's copied; press \u2318V where you want it."));
            } else {
                self->toast(QStringLiteral("Copied. Press \u2318V to paste."));
            }
            return;
        }
        if (*message) self->toast(**message);
        else self->toast(captured->wantsPaste ? QStringLiteral("Copied. Press \u2318V to paste.") : QStringLiteral("Copied."));
    };
    auto isCurrent = PickerDeliveries::check(m_deliveries, token);
    if (combined) m_store->deliverCombined(clips, isCurrent, answer);
    else m_store->deliver(clips.front(), delivery, isCurrent, answer);
}

void ClipPickerController::togglePin(const std::vector<QUuid>& ids) {
    if (!m_store || ids.empty()) return;
    QSet<QUuid> set(ids.begin(), ids.end());
    bool anyUnpinned = false;
    for (const ClipItem& clip : m_store->items())
        if (set.contains(clip.id) && !clip.pinboardID) anyUnpinned = true;
    if (anyUnpinned) m_store->pin(set, m_session ? m_session->board() : std::nullopt);
    else m_store->unpin(set);
}

void ClipPickerController::pinToNextBoard(const std::vector<QUuid>& ids) {
    if (!m_store) return;
    QSet<QUuid> set(ids.begin(), ids.end());
    auto first = std::find_if(m_store->items().begin(), m_store->items().end(),
                              [&](const ClipItem& c) { return set.contains(c.id); });
    if (first == m_store->items().end() || m_store->pinboards().empty()) return;
    const auto& boards = m_store->pinboards();
    std::size_t next = 0;
    for (std::size_t k = 0; k < boards.size(); ++k)
        if (first->pinboardID == boards[k].id) next = (k + 1) % boards.size();
    const Pinboard board = boards[next];
    m_store->pin(set, board.id);
    setMessage(QStringLiteral("Pinned to ") + board.name + u'.');
}

void ClipPickerController::deleteChosen(const std::vector<QUuid>& ids) {
    if (!m_store || !m_session || ids.empty()) return;
    QSet<QUuid> set(ids.begin(), ids.end());
    std::optional<QUuid> firstPinned;
    for (const ClipItem& clip : m_store->items())
        if (set.contains(clip.id) && clip.pinboardID) {
            firstPinned = clip.id;
            break;
        }
    if (firstPinned && m_session->confirmingDelete != firstPinned) {
        m_session->confirmingDelete = firstPinned;
        setMessage(QStringLiteral("Pinned. Press \u2318\u232B again to delete it."));
        return;
    }
    m_session->confirmingDelete.reset();
    setMessage(std::nullopt);
    m_store->remove(set);
}

std::vector<MenuEntry> ClipPickerController::contextMenu(const ClipItem& clip) {
    std::vector<MenuEntry> out;
    if (!m_store || !m_session) return out;
    std::vector<QUuid> targets;
    if (m_session->marked.contains(clip.id) && m_session->marked.size() > 1) {
        for (const ClipItem& c : m_session->chosenItems()) targets.push_back(c.id);
    } else {
        targets.push_back(clip.id);
    }
    const QSet<QUuid> set(targets.begin(), targets.end());
    QPointer<ClipPickerController> self(this);
    using D = ClipboardHistoryStore::Delivery;
    auto deliverTo = [self, targets](D delivery) {
        return [self, targets, delivery] { if (self) self->deliver(delivery, targets); };
    };
    out.push_back(MenuEntry::button(QStringLiteral("Paste"), deliverTo(D::paste)));
    MenuEntry plain = MenuEntry::button(QStringLiteral("Paste as Plain Text"), deliverTo(D::pastePlainText));
    plain.enabled = clip.hasPlainText();
    out.push_back(plain);
    out.push_back(MenuEntry::button(QStringLiteral("Copy"), deliverTo(targets.size() > 1 ? D::copyCombined : D::copy)));
    if (targets.size() > 1) out.push_back(MenuEntry::button(QStringLiteral("Copy Combined Text"), deliverTo(D::copyCombined)));
    if (clip.kind == ClipItem::Kind::image) {
        MenuEntry ocr = MenuEntry::button(QStringLiteral("Copy Recognised Text"), [self, id = clip.id] {
            if (self) self->deliver(D::copyRecognizedText, {id});
        });
        ocr.enabled = clip.ocrText.has_value();
        out.push_back(ocr);
    }
    out.push_back(MenuEntry::divider());
    std::vector<MenuEntry> boards;
    QPointer<ClipboardHistoryStore> store(m_store);
    for (const Pinboard& board : m_store->pinboards())
        boards.push_back(MenuEntry::button(board.name, [store, set, id = board.id] { if (store) store->pin(set, id); }));
    out.push_back(MenuEntry::submenu(QStringLiteral("Pin To"), boards));
    if (clip.isPinned()) out.push_back(MenuEntry::button(QStringLiteral("Unpin"), [store, set] { if (store) store->unpin(set); }));
    if (clip.kind == ClipItem::Kind::files) {
        // Only files this showing found; without a check, whatever the clip holds.
        std::vector<ClipItem::FileReference> found;
        if (m_session && m_session->files()) {
            for (const QString& path : m_session->files()->availableURLs(clip)) found.push_back({path, std::nullopt});
        } else {
            found = clip.files;
        }
        MenuEntry show = MenuEntry::button(QStringLiteral("Show in Finder"), [self, found] {
            if (self && self->m_env.showFiles) self->m_env.showFiles(found);
        });
        show.enabled = !found.empty();
        out.push_back(show);
    }
    out.push_back(MenuEntry::button(QStringLiteral("Preview"), [self, id = clip.id] {
        if (!self || !self->m_session) return;
        self->m_session->selection = id;
        self->m_session->showsPreview = true;
        self->m_session->notify();
    }));
    out.push_back(MenuEntry::divider());
    out.push_back(MenuEntry::button(QStringLiteral("Delete"), [store, set] { if (store) store->remove(set); }));
    return out;
}

void ClipPickerController::clearHistory() {
    if (!m_store) return;
    cancelAndClose();
    if (m_env.confirmClear) m_env.confirmClear();
}

} // namespace vantrel
