#include "tools/clipboard_history/picker/clip_picker_controller.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/input/key_codes.h"
#include "platform/input/pointer_monitor.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/windows/sim_windows.h"

#include <gtest/gtest.h>
#include <map>

using namespace vantrel;
namespace kc = vantrel::keycode;

namespace {

constexpr std::uint64_t kShift = 0x20000, kOption = 0x80000, kCommand = 0x100000;

struct Keys final : PasteKeys {
    bool canPost = true;
    std::optional<std::int32_t> front = 42;
    QList<std::int32_t> posted;
    SimPasteboard* board = nullptr;
    QString field; // the text field of the app in front: ⌘V inserts the pasteboard's text
    bool canPostEvents() const override { return canPost; }
    std::optional<std::int32_t> frontmostPid() const override { return front; }
    std::int32_t ownPid() const override { return 1; }
    std::optional<std::uint64_t> focusedWindow(std::int32_t) const override { return 7; }
    bool isRunning(std::int32_t) const override { return true; }
    std::optional<QString> appName(std::int32_t) const override { return QString("TextEdit"); }
    void postCommandV(std::int32_t pid) override {
        posted << pid;
        if (auto text = board->text()) field += *text;
    }
};

struct Rig {
    VirtualMainLoop loop;
    SimPasteboard board;
    MemoryUserDefaults defaults;
    Keys keys;
    std::unique_ptr<ClipboardHistoryStore> store;
    std::unique_ptr<ClipPickerController> picker;
    QStringList toasts;
    int beeps = 0;

    Rig() {
        keys.board = &board;
        ClipboardHistoryStore::Environment env;
        env.loop = &loop;
        env.pasteboard = &board;
        env.defaults = &defaults;
        env.root = vantrel::testing::makeTempDir("picker") + "/Clipboard History";
        env.inlineQueues = true;
        store = std::make_unique<ClipboardHistoryStore>(env);
        loop.runPending();
        ClipPickerController::Environment pe;
        pe.loop = &loop;
        pe.pasteboard = &board;
        pe.keys = &keys;
        pe.showToast = [this](const QString& t) { toasts << t; };
        pe.beep = [this] { ++beeps; };
        pe.inlineBackground = true;
        picker = std::make_unique<ClipPickerController>(*store, pe);
    }
    void copy(const QString& text) {
        board.appWriteText(text);
        loop.advance(0.5);
    }
    bool key(std::uint16_t code, std::uint64_t flags = 0, const QString& chars = {}) {
        const bool consumed = picker->handleKey(code, flags, chars);
        loop.runPending();
        return consumed;
    }
    QStringList visible() const {
        QStringList out;
        for (const auto& c : picker->session()->visible()) out << c.preview;
        return out;
    }
};

} // namespace

TEST(ClipPickerList, NumbersFreshClipsAndLookups) {
    auto ids = [](int n) {
        std::vector<QUuid> out;
        for (int i = 0; i < n; ++i) out.push_back(QUuid::createUuid());
        return out;
    };
    const auto twelve = ids(12);
    ClipPickerList numbered(twelve, {}, true);
    EXPECT_EQ(numbered.numbers.size(), 9);
    EXPECT_EQ(numbered.numbers.value(twelve[8]), 9);
    EXPECT_FALSE(numbered.numbers.contains(twelve[9]));
    EXPECT_TRUE(ClipPickerList(twelve, {}, false).numbers.isEmpty());
    auto clip = [](const QUuid& id, const QString& preview) {
        ClipItem c;
        c.id = id;
        c.preview = preview;
        return c;
    };
    const auto abc = ids(3);
    ClipPickerList list(abc, {}, true);
    const ClipItem n = clip(QUuid::createUuid(), "N");
    std::vector<ClipItem> current{n, clip(abc[0], "A"), clip(abc[2], "C")};
    auto shown = list.visibleItems(current, list.unseenItems(current));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].preview, "N");
    EXPECT_EQ(shown[2].preview, "C");
    EXPECT_EQ(list.item(3, shown)->preview, "C");
    EXPECT_FALSE(list.item(2, shown)); // deleted since the search
    EXPECT_FALSE(list.item(10, shown));
}

TEST(PickerDeliveries, TokensGoStale) {
    auto deliveries = std::make_shared<PickerDeliveries>();
    EXPECT_TRUE(deliveries->isCurrent(0));
    const auto first = deliveries->begin();
    const auto second = deliveries->begin();
    deliveries->finish(first);
    EXPECT_EQ(deliveries->pending, second);
    auto check = PickerDeliveries::check(deliveries, second);
    EXPECT_TRUE(check());
    deliveries->cancel();
    EXPECT_FALSE(check());
    EXPECT_FALSE(deliveries->pending);
    deliveries.reset();
    EXPECT_FALSE(check());
}

TEST(ClipPickerEmptyState, TheFirstRuleThatAppliesWins) {
    using F = ClipSearch::Filter;
    struct Case {
        bool empty;
        bool capturing;
        QString query;
        F filter;
        std::optional<QString> board;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {true, true, "x", F::links, {}, "Nothing Copied Yet", "Copy something in any app and it appears here."},
        {true, false, "", F::all, {}, "Nothing Copied Yet", "Clipboard History is paused."},
        {false, true, "   ", F::all, {}, "Nothing Here", "Copy something in any app and it appears here."},
        {false, true, " invoice ", F::links, {}, "No Matches", QString::fromUtf8("Nothing matches \u201Cinvoice\u201D in Links.")},
        {false, true, "x", F::pinned, QString("Work"), "No Matches", QString::fromUtf8("Nothing matches \u201Cx\u201D in Work.")},
        {false, true, "", F::pinned, QString("Work"), "Nothing in Work", "Items you pin to Work appear here."},
        {false, true, "", F::pinned, {}, "Nothing Pinned", QString::fromUtf8("Pin an item with \u2318P and it stays here.")},
        {false, true, "", F::images, {}, "No Images", "Copied pictures and screenshots appear here."},
    };
    for (const Case& c : cases) {
        const auto state = ClipPickerEmptyState::make(c.empty, c.capturing, c.query, c.filter, c.board);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.message, c.message);
    }
}

TEST(ClipPicker, ReturnPastesIntoTheAppInFront) {
    Rig rig;
    rig.copy("first");
    rig.copy("second");
    rig.picker->show();
    EXPECT_EQ(rig.visible(), (QStringList{"second", "first"}));
    EXPECT_TRUE(rig.key(kc::kDownArrow));
    EXPECT_TRUE(rig.key(kc::kReturn));
    EXPECT_FALSE(rig.picker->session()); // closed before pasting
    rig.loop.advance(0.12);
    EXPECT_EQ(rig.keys.posted, QList<std::int32_t>{42});
    EXPECT_EQ(rig.keys.field, "first");
    EXPECT_TRUE(rig.toasts.isEmpty());
    EXPECT_EQ(rig.store->items().front().preview, "first");
}

TEST(ClipPicker, DeliveriesConfirmWithToasts) {
    struct Case {
        std::uint16_t key;
        std::uint64_t flags;
        QString chars;
        bool pastesDirectly;
        QString toast;
    };
    const Case cases[] = {
        {kc::kReturn, kCommand, "\r", true, "Copied."},
        {kc::kReturn, kShift, "\r", false, QString::fromUtf8("Copied. Press \u2318V to paste.")},
        {kc::kC, kCommand, "c", true, "Copied."},
    };
    for (const Case& c : cases) {
        Rig rig;
        auto s = rig.store->settings();
        s.pastesDirectly = c.pastesDirectly;
        rig.store->setSettings(s);
        rig.copy("text");
        rig.picker->show();
        EXPECT_TRUE(rig.key(c.key, c.flags, c.chars));
        rig.loop.advance(1);
        EXPECT_EQ(rig.toasts, QStringList{c.toast});
        EXPECT_TRUE(rig.keys.posted.isEmpty());
    }
}

TEST(ClipPicker, TheEscapeLadder) {
    Rig rig;
    rig.copy("alpha");
    rig.picker->show();
    rig.picker->session()->setQuery("alp");
    rig.key(kc::kY, kCommand, "y");
    EXPECT_TRUE(rig.picker->session()->showsPreview);
    rig.key(kc::kEscape);
    EXPECT_FALSE(rig.picker->session()->showsPreview);
    rig.key(kc::kEscape);
    EXPECT_EQ(rig.picker->session()->query(), "");
    // A delivery still running is cancelled first, and the picker stays.
    rig.picker->deliveries().begin();
    rig.key(kc::kEscape);
    EXPECT_EQ(rig.picker->session()->message, "Cancelled. Nothing was copied.");
    rig.key(kc::kEscape);
    EXPECT_FALSE(rig.picker->session());
    EXPECT_FALSE(rig.picker->handleKey(kc::kEscape, 0, {})); // a closed picker consumes nothing
}

TEST(ClipPicker, KeysForFiltersMarksPinsAndDeletes) {
    Rig rig;
    for (const char* t : {"a", "https://b.com", "c"}) rig.copy(t);
    rig.picker->show();
    auto* session = rig.picker->session();
    rig.key(kc::kTab);
    EXPECT_EQ(session->filter(), ClipSearch::Filter::text);
    rig.key(kc::kTab, kShift);
    rig.key(kc::kTab, kShift);
    EXPECT_EQ(session->filter(), ClipSearch::Filter::pinned);
    rig.key(kc::kTab);
    EXPECT_EQ(session->filter(), ClipSearch::Filter::all);

    rig.key(kc::kDownArrow, kShift);
    EXPECT_EQ(session->marked.size(), 2);
    rig.key(kc::kP, kCommand, "p");
    EXPECT_TRUE(rig.store->items()[0].pinboardID && rig.store->items()[1].pinboardID);
    EXPECT_FALSE(rig.store->items()[2].pinboardID);
    rig.key(kc::kP, kCommand, "p");
    EXPECT_FALSE(rig.store->items()[0].pinboardID);

    rig.store->createPinboard("Work");
    rig.key(kc::kP, kCommand | kShift, "p");
    EXPECT_EQ(session->message, "Pinned to Pinned.");
    rig.key(kc::kP, kCommand | kShift, "p");
    EXPECT_EQ(session->message, "Pinned to Work.");

    rig.key(kc::kDownArrow);
    EXPECT_TRUE(session->marked.isEmpty());
    rig.key(kc::kUpArrow);
    rig.key(kc::kDelete, kCommand, QString(QChar(0x7F)));
    EXPECT_EQ(session->message, QString::fromUtf8("Pinned. Press \u2318\u232B again to delete it."));
    EXPECT_EQ(rig.store->items().size(), 3u);
    rig.key(kc::kDelete, kCommand, QString(QChar(0x7F)));
    EXPECT_EQ(rig.store->items().size(), 2u);
    EXPECT_EQ(rig.visible(), (QStringList{"c", "a"}));
    EXPECT_EQ(session->selection, rig.store->items().back().id); // the row below takes the selection

    EXPECT_TRUE(rig.key(kc::k4, kCommand, "4"));
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_FALSE(rig.key(kc::kQ, kCommand, "q"));
}

TEST(ClipPicker, ANewerCopyOrALostTargetSaysWhy) {
    Rig rig;
    rig.copy("x");
    rig.picker->show();
    rig.key(kc::kReturn);
    rig.board.appWriteText("newer");
    rig.loop.advance(0.12);
    EXPECT_EQ(rig.toasts, QStringList{"Something newer was copied, so nothing was pasted."});

    rig.picker->show();
    rig.picker->appDidChange(77, false); // a third app came forward
    EXPECT_FALSE(rig.picker->session());
    rig.picker->show();
    rig.picker->appDidChange(42, false); // the target itself: stays open
    EXPECT_TRUE(rig.picker->session());
    rig.keys.canPost = false;
    rig.key(kc::kReturn);
    EXPECT_EQ(rig.toasts.last(),
              QString::fromUtf8("Copied. Press \u2318V to paste. (Allow direct paste in Clipboard History settings.)"));
}

TEST(ClipPickerSession, LargeHistoriesSearchInTheBackground) {
    Rig rig;
    rig.picker->show();
    auto* session = rig.picker->session();
    session->backgroundThreshold = 10;
    rig.copy("a long enough text");
    session->setQuery("long");
    // Run inline here: the result is applied as soon as the background work ends.
    EXPECT_FALSE(session->isSearching());
    EXPECT_EQ(rig.visible(), QStringList{"a long enough text"});
}

TEST(ClipPicker, TheContextMenuActsOnTheMarkedClipsOrTheRowAlone) {
    Rig rig;
    for (const char* t : {"a", "b", "c"}) rig.copy(t);
    rig.picker->show();
    auto* session = rig.picker->session();
    auto titles = [](const std::vector<MenuEntry>& entries) {
        QStringList out;
        for (const auto& e : entries)
            out << (e.kind == MenuEntry::Kind::divider ? QString("-") : e.title + (e.enabled ? "" : " (off)"));
        return out;
    };
    const auto items = rig.store->items();
    session->marked = {items[0].id, items[1].id};
    EXPECT_EQ(titles(rig.picker->contextMenu(items[1])),
              (QStringList{"Paste", "Paste as Plain Text", "Copy", "Copy Combined Text", "-", "Pin To", "Preview", "-", "Delete"}));
    // An unmarked row acts alone.
    auto alone = rig.picker->contextMenu(items[2]);
    EXPECT_FALSE(titles(alone).contains("Copy Combined Text"));
    alone.back().run();
    EXPECT_EQ(rig.store->items().size(), 2u);
    // The marked ones go together, in list order.
    rig.picker->contextMenu(items[1])[2].run();
    rig.loop.runPending();
    EXPECT_EQ(rig.board.text(), "c\nb");

    rig.picker->show(); // the delivery closed it
    ClipItem image = items[0];
    image.kind = ClipItem::Kind::image;
    image.pinboardID = QUuid::createUuid();
    const auto imageMenu = titles(rig.picker->contextMenu(image));
    EXPECT_TRUE(imageMenu.contains("Copy Recognised Text (off)"));
    EXPECT_TRUE(imageMenu.contains("Unpin"));
}

namespace {

// A global mouse monitor the test clicks through.
struct Clicks final : PointerMonitor {
    std::map<MouseMonitorId, std::pair<EventMask, std::function<void(const PlatformEvent&)>>> monitors;
    MouseMonitorId next = 1;
    QPointF mouseLocation() const override { return {}; }
    QPointF globalMouseLocation() const override { return {}; }
    std::optional<MouseMonitorId> addGlobalMonitor(EventMask mask, std::function<void(const PlatformEvent&)> handler) override {
        monitors[next] = {mask, std::move(handler)};
        return next++;
    }
    void removeMonitor(MouseMonitorId id) override { monitors.erase(id); }
    void click(EventType type, QPointF at) {
        PlatformEvent event = PlatformEvent::mouseDown(type == EventType::RightMouseDown ? 1 : 0, at.x(), at.y());
        event.type = type;
        auto copy = monitors;
        for (auto& [id, entry] : copy)
            if (entry.first & eventMaskBit(type)) entry.second(event);
    }
};

struct WatchRig : Rig {
    Clicks clicks;
    SimWindows windows{loop};
    QStringList announced;
    WatchRig() {
        picker.reset();
        ClipPickerController::Environment pe;
        pe.loop = &loop;
        pe.pasteboard = &board;
        pe.keys = &keys;
        pe.inlineBackground = true;
        pe.pointer = &clicks;
        pe.workspace = &windows;
        pe.announce = [this](const QString& text, int priority) { announced << text + " @" + QString::number(priority); };
        picker = std::make_unique<ClipPickerController>(*store, pe);
        ClipPickerController::Presenter presenter;
        presenter.frame = [] { return QRect(100, 100, 720, 560); };
        picker->setPresenter(presenter);
        for (int pid : {42, 43, 1}) {
            SimWindows::AppSpec app;
            app.pid = pid;
            app.name = pid == 42 ? "TextEdit" : pid == 43 ? "Mail" : "Vantrel";
            windows.launchApp(app);
        }
        loop.runPending();
    }
    ~WatchRig() { picker.reset(); } // before the monitor and the workspace go
};

} // namespace

TEST(ClipPickerWatching, ClicksOutsideCloseThePickerClicksInsideDoNot) {
    WatchRig rig;
    rig.picker->show();
    rig.picker->show(); // re-opening never stacks monitors
    EXPECT_EQ(rig.clicks.monitors.size(), 1u);
    const EventMask mask = rig.clicks.monitors.begin()->second.first;
    EXPECT_EQ(mask, eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::RightMouseDown) |
                        eventMaskBit(EventType::OtherMouseDown));
    rig.clicks.click(EventType::LeftMouseDown, {400, 300}); // on the panel
    EXPECT_TRUE(rig.picker->isOpen());
    rig.clicks.click(EventType::RightMouseDown, {20, 20});
    EXPECT_FALSE(rig.picker->isOpen());
    EXPECT_TRUE(rig.clicks.monitors.empty());
    EXPECT_FALSE(rig.picker->isWatching());
}

TEST(ClipPickerWatching, OnlyAThirdAppOrTheTargetQuittingCloseIt) {
    struct Case {
        const char* what;
        std::function<void(SimWindows&)> act;
        bool closes;
        bool targetLost;
    };
    const std::vector<Case> cases = {
        {"the target comes forward", [](SimWindows& w) { w.activate(42); }, false, false},
        {"this app comes forward", [](SimWindows& w) { w.activate(1); }, false, false},
        {"a third app comes forward", [](SimWindows& w) { w.activate(43); }, true, true},
        {"another app quits", [](SimWindows& w) { w.quitApp(43); }, false, false},
        {"the target quits", [](SimWindows& w) { w.quitApp(42); }, true, true},
    };
    for (const Case& c : cases) {
        WatchRig rig;
        rig.picker->show();
        ClipPickerSession* session = rig.picker->session();
        ASSERT_TRUE(session && session->target()) << c.what;
        bool lost = false;
        QObject::connect(session, &ClipPickerSession::changed, [&] { lost = lost || session->targetLost; });
        c.act(rig.windows);
        rig.loop.runPending();
        EXPECT_EQ(!rig.picker->isOpen(), c.closes) << c.what;
        EXPECT_EQ(lost, c.targetLost) << c.what;
    }
}

TEST(ClipPickerWatching, EachOpeningIsAnnouncedWithTheWholeHistorysCount) {
    WatchRig rig;
    for (int i = 0; i < 3; ++i) rig.copy(QString("clip %1").arg(i));
    rig.picker->show();
    rig.picker->session()->setQuery("clip 1"); // the announcement counts the history, not what shows
    rig.picker->close();
    rig.picker->show();
    EXPECT_EQ(rig.announced, (QStringList{"Clipboard History, 3 items. Type to search. @90",
                                          "Clipboard History, 3 items. Type to search. @90"}));
    EXPECT_EQ(rig.picker->lastAnnouncement(), "Clipboard History, 3 items. Type to search.");
}

TEST(ClipPickerPlacement, TheTargetWindowsScreenThenThePointersThenThePrimary) {
    const std::vector<QRect> screens = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    struct Case {
        const char* what;
        std::optional<QPointF> window;
        QPointF pointer;
        int screen;
    };
    const std::vector<Case> cases = {
        {"window on the second screen, pointer on the first", QPointF(1500, 100), {10, 10}, 1},
        {"window on the first, pointer on the second", QPointF(200, 100), {2000, 500}, 0},
        {"a frame starting just left of the second screen counts by its inside corner", QPointF(1430, 50), {10, 10}, 1},
        {"no window: the pointer's screen", std::nullopt, {2000, 500}, 1},
        {"window off every screen: the pointer's", QPointF(-5000, 0), {2000, 500}, 1},
        {"nothing known: the primary", std::nullopt, {-100, -100}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pickerScreen(screens, c.window, c.pointer, 0), c.screen) << c.what;
    EXPECT_EQ(pickerScreen({}, QPointF(1, 1), {1, 1}, 0), -1);
}
