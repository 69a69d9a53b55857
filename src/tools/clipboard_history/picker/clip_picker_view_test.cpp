#include "tools/clipboard_history/picker/clip_picker_view.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"
#include "tools/clipboard_history/picker/clip_preview_loader.h"
#include "model/seam/menu_entry.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QDeadlineTimer>
#include <QTextCursor>
#include <QThreadPool>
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
    bool reduceMotion = false;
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
        pe.reduceMotion = [this] { return reduceMotion; };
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
        loop.advance(0.3); // the preview's slide and the list's scroll end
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

TEST(ClipPickerView, ThePinboardMenu) {
    Rig rig;
    rig.copy({{{"public.utf8-plain-text", "one"}}});
    rig.open();
    auto titles = [&] {
        QStringList out;
        for (const MenuEntry& e : pinboardMenuEntries(*rig.picker))
            out << (e.kind == MenuEntry::Kind::divider ? QString("--") : e.title);
        return out;
    };
    auto expected = [&] {
        QStringList out{"All Pinboards", "--"};
        for (const Pinboard& p : rig.store->pinboards()) out << p.name;
        return out;
    };
    auto face = [&] {
        QApplication::processEvents();
        return rig.view->findChild<QToolButton*>("pinboardMenu")->text();
    };
    for (const Pinboard& p : std::vector<Pinboard>(rig.store->pinboards())) rig.store->deletePinboard(p.id, false);
    rig.loop.runPending();
    EXPECT_EQ(titles(), (QStringList{"All Pinboards", "--"}));
    EXPECT_EQ(face(), "All Pinboards");
    const Pinboard work = rig.store->createPinboard("Work");
    const Pinboard ideas = rig.store->createPinboard("Ideas");
    rig.loop.runPending();
    EXPECT_EQ(titles(), expected());
    EXPECT_EQ(titles().mid(2), (QStringList{"Work", "Ideas"}));
    rig.picker->session()->setFilter(ClipSearch::Filter::text);
    pinboardMenuEntries(*rig.picker)[3].run();
    EXPECT_EQ(rig.picker->session()->board(), ideas.id);
    EXPECT_EQ(rig.picker->session()->filter(), ClipSearch::Filter::pinned);
    EXPECT_EQ(face(), "Ideas");
    rig.shot();
    pinboardMenuEntries(*rig.picker)[0].run();
    EXPECT_EQ(rig.picker->session()->board(), std::nullopt);
    EXPECT_EQ(rig.picker->session()->filter(), ClipSearch::Filter::pinned); // kept
    rig.picker->session()->setBoard(work.id);
    EXPECT_EQ(face(), "Work");
    rig.store->deletePinboard(work.id, false);
    rig.loop.runPending();
    EXPECT_EQ(face(), "All Pinboards");
    // A chip keeps the pinboard choice and shows the session's filter.
    rig.picker->session()->setBoard(ideas.id);
    QApplication::processEvents();
    QAbstractButton* textChip = nullptr;
    for (auto* chip : rig.view->findChildren<QAbstractButton*>())
        if (chip->text() == "Text") textChip = chip;
    ASSERT_TRUE(textChip);
    textChip->click();
    EXPECT_EQ(rig.picker->session()->filter(), ClipSearch::Filter::text);
    EXPECT_EQ(rig.picker->session()->board(), ideas.id);
}

TEST(ClipPickerView, ThePreviewSlidesInAndOutUnlessMotionIsReduced) {
    for (bool reduce : {false, true}) {
        Rig rig;
        rig.reduceMotion = reduce;
        rig.copy({{{"public.utf8-plain-text", "alpha"}}});
        rig.open();
        rig.picker->handleKey(16, 0x100000, "y");
        QApplication::processEvents();
        if (reduce) {
            EXPECT_DOUBLE_EQ(rig.view->previewShown(), 1.0);
        } else {
            EXPECT_DOUBLE_EQ(rig.view->previewShown(), 0.0);
            rig.loop.advance(0.05);
            EXPECT_GT(rig.view->previewShown(), 0.3);
            EXPECT_LT(rig.view->previewShown(), 1.0);
            rig.loop.advance(0.15);
            EXPECT_DOUBLE_EQ(rig.view->previewShown(), 1.0);
        }
        EXPECT_EQ(rig.view->findChild<QWidget*>("pickerPreviewHolder")->width(), 301);
        rig.picker->handleKey(16, 0x100000, "y");
        QApplication::processEvents();
        if (!reduce) {
            EXPECT_TRUE(rig.view->findChild<QWidget*>("pickerPreviewHolder")->isVisibleTo(rig.view.get()));
            rig.loop.advance(0.1);
            EXPECT_GT(rig.view->previewShown(), 0.0); // still on its way out
            rig.loop.advance(0.1);
        }
        EXPECT_DOUBLE_EQ(rig.view->previewShown(), 0.0);
        EXPECT_FALSE(rig.view->findChild<QWidget*>("pickerPreviewHolder")->isVisibleTo(rig.view.get())) << reduce;
    }
}

TEST(ClipPickerView, TheListScrollsToANewSelectionEasingUnlessMotionIsReduced) {
    int jumped = -1;
    for (bool reduce : {true, false}) {
        Rig rig;
        rig.reduceMotion = reduce;
        for (int i = 0; i < 40; ++i) rig.copy({{{"public.utf8-plain-text", QString("clip %1").arg(i).toUtf8()}}});
        rig.open();
        auto* bar = rig.view->findChild<QScrollArea*>()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), 0);
        rig.picker->session()->selection = rig.picker->session()->visible().back().id;
        rig.picker->session()->notify();
        QApplication::processEvents();
        if (reduce) {
            // Only as far as brings the last row in (its bottom margin stays out).
            jumped = bar->value();
            EXPECT_GT(jumped, bar->maximum() - 10);
        } else {
            EXPECT_EQ(bar->value(), 0);
            rig.loop.advance(0.05);
            EXPECT_GT(bar->value(), 0);
            EXPECT_LT(bar->value(), jumped);
            rig.loop.advance(0.06);
            EXPECT_EQ(bar->value(), jumped);
        }
        rig.loop.advance(0.2);
        // Redraws keep the list where it is: where it scrolled, then where the user takes it.
        rig.picker->session()->notify();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), jumped);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        rig.picker->session()->notify();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST(ClipPickerView, ThePreviewLoadsFormattingWholeTextsAndPicturesOffTheMainThread) {
    Rig rig;
    std::vector<std::function<void()>> background;
    rig.picker.reset();
    ClipPickerController::Environment pe;
    pe.loop = &rig.loop;
    pe.pasteboard = &rig.board;
    // Decoding waits for the test: the pane shows what it has meanwhile.
    pe.inlineBackground = false;
    rig.picker = std::make_unique<ClipPickerController>(*rig.store, pe);
    const QString longText = QString(300000, QChar('w'));
    rig.copy({{{"public.png", png()}}});
    rig.copy({{{"public.utf8-plain-text", longText.toUtf8()}}});
    rig.copy({{{"public.rtf", "{\\rtf1 Plain {\\b Bold} end}"}, {"public.utf8-plain-text", "Plain Bold end"}}});
    rig.open();
    auto previewText = [&] { return rig.view->findChild<QTextEdit*>("previewText"); };
    auto settle = [&] {
        QDeadlineTimer deadline(5000);
        do {
            QThreadPool::globalInstance()->waitForDone(50);
            rig.loop.runPending();
            QApplication::processEvents();
        } while (!deadline.hasExpired() && QThreadPool::globalInstance()->activeThreadCount() > 0);
        rig.loop.runPending();
        QApplication::processEvents();
    };
    rig.picker->handleKey(16, 0x100000, "y");
    QApplication::processEvents();
    ASSERT_TRUE(previewText());
    EXPECT_EQ(previewText()->toPlainText(), "Plain Bold end"); // the stored preview at once
    settle();
    QTextCursor cursor(previewText()->document());
    cursor.setPosition(8); // inside "Bold"
    EXPECT_TRUE(cursor.charFormat().font().bold());
    cursor.setPosition(3);
    EXPECT_FALSE(cursor.charFormat().font().bold());
    EXPECT_EQ(previewText()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    rig.shot();

    rig.picker->handleKey(125, 0, {}); // the long text
    QApplication::processEvents();
    ASSERT_TRUE(rig.picker->session()->chosenItems().front().hasMoreText);
    EXPECT_LT(previewText()->toPlainText().size(), 200000);
    settle();
    EXPECT_EQ(previewText()->toPlainText().size(), 200000);
    // One 200,000-character word would take Qt's word wrapping many seconds.
    EXPECT_EQ(previewText()->wordWrapMode(), QTextOption::WrapAnywhere);

    rig.picker->handleKey(125, 0, {}); // the picture
    QApplication::processEvents();
    EXPECT_TRUE(rig.view->findChild<QProgressBar*>("previewProgress")->isVisibleTo(rig.view.get()));
    settle();
    auto* picture = rig.view->findChild<QLabel*>("previewImage");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isVisibleTo(rig.view.get()));
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_FALSE(rig.view->findChild<QProgressBar*>("previewProgress")->isVisibleTo(rig.view.get()));
    rig.shot();
}

TEST(ClipPreviewLoader, AnUnreadableRtfFallsBackToTheWholeTextOnlyWhenThePreviewWasCut) {
    Rig rig;
    rig.copy({{{"public.rtf", "not rtf at all"}, {"public.utf8-plain-text", QByteArray(300000, 'x')}}});
    rig.copy({{{"public.rtf", "not rtf either"}, {"public.utf8-plain-text", "short"}}});
    ASSERT_EQ(rig.store->items().size(), 2u);
    std::vector<std::optional<ClipPreviewData>> got(2);
    for (int i = 0; i < 2; ++i)
        ClipPreviewLoader::load(*rig.store, rig.store->items()[std::size_t(i)], rig.loop, {},
                                [&got, i](ClipPreviewData data) { got[std::size_t(i)] = std::move(data); });
    rig.loop.runPending();
    EXPECT_FALSE(got[0]); // "short": its preview is all there is
    ASSERT_TRUE(got[1]);
    EXPECT_FALSE(got[1]->rich);
    ASSERT_TRUE(got[1]->text);
    EXPECT_EQ(got[1]->text->size(), 200000);
}
