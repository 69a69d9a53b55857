#include "tools/clipboard_history/picker/clip_picker_view.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct Rig {
    VirtualMainLoop loop;
    SimPasteboard board;
    MemoryUserDefaults defaults;
    std::unique_ptr<ClipboardHistoryStore> store;
    std::unique_ptr<ClipPickerController> picker;
    bool canPost = true;
    std::unique_ptr<ClipPickerView> view;
    std::vector<std::function<void()>> fileChecks; // held until the test runs them

    Rig() {
        ClipboardHistoryStore::Environment env;
        env.loop = &loop;
        env.pasteboard = &board;
        env.defaults = &defaults;
        env.root = vantrel::testing::makeTempDir("pickerview") + "/Clipboard History";
        env.inlineQueues = true;
        store = std::make_unique<ClipboardHistoryStore>(env);
        loop.runPending();
        ClipPickerController::Environment pe;
        pe.loop = &loop;
        pe.pasteboard = &board;
        pe.inlineBackground = true;
        pe.fileChecks = [this](std::function<void()> job) { fileChecks.push_back(std::move(job)); };
        picker = std::make_unique<ClipPickerController>(*store, pe);
    }
    void open() {
        picker->show();
        view = std::make_unique<ClipPickerView>(*picker, [this] { return canPost; }, [] {});
        view->resize(720, 480);
        view->show();
        QApplication::processEvents();
    }
    void copy(std::vector<PasteboardItemData> items) {
        board.appWrite(std::move(items));
        loop.advance(0.5);
    }
    void shot() {
        QApplication::processEvents();
        vantrel::testing::saveScreenshot(view.get(), vantrel::testing::nextScreenshotName());
    }
    void finishFileChecks() {
        auto jobs = std::move(fileChecks);
        fileChecks.clear();
        for (auto& job : jobs) job();
        loop.runPending();
        QApplication::processEvents();
    }
    QStringList details() {
        QStringList texts;
        for (auto* label : view->findChildren<QLabel*>("clipDetail")) texts << label->text();
        return texts;
    }
    QString emptyTitle() {
        auto* label = view->findChild<QLabel*>("emptyTitle");
        return label && label->isVisibleTo(view.get()) ? label->text() : QString();
    }
};

QByteArray png() {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(80, 140, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(ClipPickerView, EmptyStatesNameWhyNothingShows) {
    Rig rig;
    rig.open();
    EXPECT_EQ(rig.emptyTitle(), "Nothing Copied Yet");
    rig.shot();
    rig.copy({{{"public.utf8-plain-text", "hello"}}});
    ASSERT_EQ(rig.store->items().size(), 1u);
    rig.picker->session()->setQuery("zebra");
    QApplication::processEvents();
    EXPECT_EQ(rig.emptyTitle(), "No Matches");
    rig.shot();
    rig.picker->session()->setQuery("");
    rig.picker->session()->setFilter(ClipSearch::Filter::pinned);
    QApplication::processEvents();
    EXPECT_EQ(rig.emptyTitle(), "Nothing Pinned");
    rig.shot();
}

TEST(ClipPickerView, RowsOfEveryKindPreviewAndFooterStates) {
    Rig rig;
    rig.copy({{{"public.utf8-plain-text", "Quarterly report draft\nsecond line"}}});
    rig.copy({{{"public.utf8-plain-text", "https://example.com/pricing"}}});
    rig.copy({{{"public.rtf", "{\\rtf1 Styled words}"}, {"public.utf8-plain-text", "Styled words"}, {"org.nspasteboard.source", "com.apple.TextEdit"}}});
    rig.copy({{{"public.png", png()}}});
    rig.copy({{{"public.file-url", "file:///Users/me/Documents/Budget.xlsx"}}});
    rig.open();
    EXPECT_EQ(rig.picker->session()->visible().size(), 5u);
    EXPECT_TRUE(rig.view->footerText().contains("Paste"));
    EXPECT_FALSE(rig.view->findChild<QWidget*>("allowDirectPaste")->isVisibleTo(rig.view.get()));
    rig.shot();

    rig.picker->handleKey(125, 0, {}); // down to the image
    rig.picker->handleKey(16, 0x100000, "y");
    QApplication::processEvents();
    EXPECT_TRUE(rig.view->findChild<QWidget*>("pickerPreview")->isVisibleTo(rig.view.get()));
    rig.shot();
    rig.picker->handleKey(125, 0, {}); // the styled text
    QApplication::processEvents();
    rig.shot();

    rig.picker->handleKey(125, 0x20000, {});
    QApplication::processEvents();
    EXPECT_EQ(rig.view->footerText(), QString::fromUtf8("2 chosen \u00B7 \u21E7\u2318C Copy Combined Text"));
    rig.shot();

    rig.picker->session()->message = QStringLiteral("This item's data is missing.");
    rig.canPost = false;
    rig.picker->session()->notify();
    QApplication::processEvents();
    EXPECT_TRUE(rig.view->footerText().endsWith("This item's data is missing."));
    EXPECT_TRUE(rig.view->findChild<QWidget*>("allowDirectPaste")->isVisibleTo(rig.view.get()));
    rig.shot();
}

TEST(ClipPickerView, FileRowsMarkMissingFilesOnceChecked) {
    Rig rig;
    const QString dir = vantrel::testing::makeTempDir("picker-files");
    auto touch = [&](const QString& name) {
        QFile file(dir + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return QUrl::fromLocalFile(dir + "/" + name).toEncoded();
    };
    rig.copy({{{"public.file-url", touch("Budget.xlsx")}}, {{"public.file-url", touch("Notes.txt")}}});
    rig.copy({{{"public.file-url", touch("Photo.png")}}, {{"public.file-url", touch("Gone.txt")}}});
    rig.copy({{{"public.file-url", touch("Old.pdf")}}});
    QFile::remove(dir + "/Gone.txt");
    QFile::remove(dir + "/Old.pdf");
    rig.open();
    ASSERT_EQ(rig.picker->session()->visible().size(), 3u);
    for (const QString& detail : rig.details()) EXPECT_FALSE(detail.contains("issing")) << detail.toStdString();
    rig.shot();

    rig.finishFileChecks();
    const QStringList details = rig.details(); // newest first
    ASSERT_EQ(details.size(), 3);
    EXPECT_TRUE(details[0].split(QString::fromUtf8(" \u00B7 ")).contains("Missing")) << details[0].toStdString();
    EXPECT_TRUE(details[1].contains("Some missing"));
    EXPECT_FALSE(details[2].contains("issing"));
    auto showInFinder = [&](std::size_t row) {
        for (const MenuEntry& entry : rig.picker->contextMenu(rig.picker->session()->visible()[row]))
            if (entry.title == "Show in Finder") return entry.enabled;
        return false;
    };
    EXPECT_FALSE(showInFinder(0));
    EXPECT_TRUE(showInFinder(1));
    rig.picker->handleKey(16, 0x100000, "y"); // preview of the clip whose only file is gone
    QApplication::processEvents();
    auto wheres = rig.view->findChildren<QLabel*>("previewFileWhere");
    ASSERT_EQ(wheres.size(), 1);
    EXPECT_EQ(wheres[0]->text(), "Missing or on a disk that isn't connected");
    rig.shot();
    rig.picker->handleKey(125, 0, {});
    QApplication::processEvents();
    rig.shot();

    // The next showing looks again.
    rig.picker->close();
    touch("Old.pdf");
    rig.open();
    rig.finishFileChecks();
    EXPECT_FALSE(rig.details()[0].contains("issing"));
}

TEST(ClipPickerView, TypingSearchesAndThePausedLabelShows) {
    Rig rig;
    rig.copy({{{"public.utf8-plain-text", "apple pie"}}});
    rig.copy({{{"public.utf8-plain-text", "banana bread"}}});
    rig.store->pause(15, false);
    rig.open();
    QTest::keyClicks(rig.view->searchField(), "pie");
    QApplication::processEvents();
    ASSERT_EQ(rig.picker->session()->visible().size(), 1u);
    EXPECT_EQ(rig.picker->session()->visible().front().preview, "apple pie");
    rig.shot();
}

TEST(ClipPickerView, TheContextMenuOfARow) {
    Rig rig;
    rig.copy({{{"public.png", png()}}});
    rig.copy({{{"public.utf8-plain-text", "Meeting notes"}}});
    rig.open();
    QMenu menu;
    addMenuEntries(&menu, rig.picker->contextMenu(rig.store->items().back()));
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    QStringList titles;
    for (QAction* a : menu.actions()) titles << a->text();
    EXPECT_TRUE(titles.contains("Copy Recognised Text"));
    vantrel::testing::saveScreenshot(&menu, vantrel::testing::nextScreenshotName());
    menu.close();
}
