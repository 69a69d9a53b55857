#include "tools/clipboard_history/page/clipboard_sample.h"
#include "tools/clipboard_history/page/clipboard_sample_view.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "tools/clipboard_history/page/clipboard_page_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QStringList ids(const std::vector<ClipboardSample>& samples) {
    QStringList out;
    for (const auto& s : samples) out << s.id;
    return out;
}

} // namespace

TEST(ClipboardSample, TheDetailsCountTheirTitles) {
    for (const ClipboardSample& s : ClipboardSample::samples()) {
        const QString counted = QString::fromUtf8(" \u00B7 ") + QString::number(s.title.size()) + " characters";
        if (s.id == "text" || s.id == "link" || s.id == "pinned") {
            EXPECT_TRUE(s.detail.endsWith(counted)) << s.id.toStdString();
        }
    }
}

TEST(ClipboardSample, MatchingFoldsSearchesWordsAndBoardsButNotDetails) {
    using F = ClipSearch::Filter;
    struct Case {
        const char* query;
        F filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"", F::all, {"text", "link", "image", "files", "rich", "pinned"}},
        {"INVOICE", F::all, {"image"}},
        {"k\u00EFnd", F::all, {"pinned"}},
        {"pinned", F::all, {"pinned"}},
        {"signature", F::all, {"pinned"}},
        {"invoice total", F::all, {"image"}},
        {"  invoice  ", F::all, {"image"}},
        {"10:30", F::all, {"text"}},
        {"characters", F::all, {}},
        {"", F::text, {"text", "rich", "pinned"}},
        {"", F::pinned, {"pinned"}},
        {"", F::links, {"link"}},
        {"", F::images, {"image"}},
        {"", F::files, {"files"}},
        {"invoice", F::files, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(ClipboardSample::matching(QString::fromUtf8(c.query), c.filter)), c.expected);
    }
}

TEST(ClipboardSample, TextsFollowTheSettings) {
    using F = ClipSearch::Filter;
    EXPECT_EQ(ClipboardSampleText::empty("invoice pdf", F::all), QString::fromUtf8("No sample matches \u201Cinvoice pdf\u201D."));
    EXPECT_EQ(ClipboardSampleText::empty("invoice", F::files), QString::fromUtf8("No sample matches \u201Cinvoice\u201D in Files."));
    EXPECT_EQ(ClipboardSampleText::empty("  xyz  ", F::all), QString::fromUtf8("No sample matches \u201Cxyz\u201D."));
    EXPECT_EQ(ClipboardSampleText::empty(" ", F::pinned), "No sample copies in Pinned.");

    ClipboardSettings settings;
    EXPECT_EQ(ClipboardSampleText::hints(settings),
              QString::fromUtf8("\u2191 \u2193 choose \u00B7 Return pastes \u00B7 \u2318Y previews \u00B7 \u23181\u2013\u23189 paste a result"));
    EXPECT_TRUE(ClipboardSampleText::caption(settings).endsWith(QString::fromUtf8("use Open History or \u2303\u2318V.")));
    EXPECT_EQ(ClipboardSampleText::note(settings, ClipboardSample::samples()[0]),
              QString::fromUtf8("The real picker would paste \u201CMeeting moved to 10:30, room 4\u201D. Nothing happens here."));
    settings.showsNumbers = false;
    settings.pastesDirectly = false;
    settings.shortcutCleared = true;
    EXPECT_EQ(ClipboardSampleText::hints(settings), QString::fromUtf8("\u2191 \u2193 choose \u00B7 Return copies \u00B7 \u2318Y previews"));
    EXPECT_TRUE(ClipboardSampleText::caption(settings).endsWith("use Open History."));
    EXPECT_TRUE(ClipboardSampleText::note(settings, ClipboardSample::samples()[0]).startsWith("The real picker would copy "));

    // Arrows wrap; a selection past the end counts from the last row.
    EXPECT_EQ(ClipboardSampleText::step(5, 6, 1), 0);
    EXPECT_EQ(ClipboardSampleText::step(0, 6, -1), 5);
    EXPECT_EQ(ClipboardSampleText::step(4, 2, 1), 0);
    EXPECT_EQ(ClipboardSampleText::step(0, 0, 1), std::nullopt);
}

TEST(ClipboardSamplePicker, KeysChipsAndChoicesNeverTouchTheClipboard) {
    VirtualMainLoop loop;
    SimPasteboard board;
    MemoryUserDefaults defaults;
    ClipboardHistoryStore::Environment env;
    env.loop = &loop;
    env.pasteboard = &board;
    env.defaults = &defaults;
    env.root = vantrel::testing::makeTempDir("sample") + "/Clipboard History";
    env.inlineQueues = true;
    ClipboardHistoryStore store(env);
    loop.runPending();
    ClipboardPageState page(&defaults);
    auto picker = std::make_unique<ClipboardSamplePicker>(store, page);
    picker->resize(700, 520);
    picker->show();
    QApplication::processEvents();
    const auto changeCount = board.changeCount();
    auto rows = [&] { QApplication::processEvents(); return picker->findChildren<QWidget*>("sampleRow").size(); };
    EXPECT_EQ(rows(), 6);
    QApplication::processEvents();
    vantrel::testing::saveScreenshot(picker.get(), vantrel::testing::nextScreenshotName());

    QTest::keyClick(picker->searchField(), Qt::Key_Up);
    EXPECT_EQ(picker->selection(), 5);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_EQ(picker->hintLine(), QString::fromUtf8("The real picker would paste \u201CKind regards, Ana\u201D. Nothing happens here."));
    QApplication::processEvents();
    vantrel::testing::saveScreenshot(picker.get(), vantrel::testing::nextScreenshotName());

    QTest::keyClicks(picker->searchField(), "xyz");
    EXPECT_EQ(page.sampleQuery, "xyz");
    EXPECT_EQ(picker->selection(), 0);
    EXPECT_TRUE(picker->hintLine().startsWith(QString::fromUtf8("\u2191 \u2193 choose")));
    EXPECT_EQ(rows(), 0);
    auto* empty = picker->findChild<QLabel*>("sampleEmpty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QString::fromUtf8("No sample matches \u201Cxyz\u201D."));
    QTest::keyClick(picker->searchField(), Qt::Key_Down); // consumed, nothing changes
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_TRUE(picker->hintLine().startsWith(QString::fromUtf8("\u2191 \u2193 choose")));
    QApplication::processEvents();
    vantrel::testing::saveScreenshot(picker.get(), vantrel::testing::nextScreenshotName());

    QTest::keyClick(picker->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(page.sampleQuery.isEmpty());
    EXPECT_EQ(rows(), 6);
    page.sampleFilter = ClipSearch::Filter::text;
    picker = std::make_unique<ClipboardSamplePicker>(store, page); // shown again: the chip stays
    picker->resize(700, 520);
    picker->show();
    EXPECT_EQ(rows(), 3);
    QApplication::processEvents();
    vantrel::testing::saveScreenshot(picker.get(), vantrel::testing::nextScreenshotName());
    EXPECT_EQ(board.changeCount(), changeCount);
    EXPECT_TRUE(store.items().empty());
}
