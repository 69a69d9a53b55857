#include "tools/clipboard_history/engine/clipboard_history_store.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/metadata/simulated_picture_recognition.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/engine/clip_capture.h"
#include "tools/clipboard_history/engine/clip_storage.h"
#include "tools/clipboard_history/engine/pasteboard_watcher.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

struct Rig {
    VirtualMainLoop loop;
    SimPasteboard board;
    MemoryUserDefaults defaults;
    QString root;
    QStringList logs;
    std::unique_ptr<ClipboardHistoryStore> store;

    PictureRecognition* recognition = nullptr;

    explicit Rig(const QString& name, std::function<void(Rig&)> before = {}) {
        root = vantrel::testing::makeTempDir(name) + "/Clipboard History";
        if (before) before(*this);
        start();
    }
    void start() {
        ClipboardHistoryStore::Environment env;
        env.loop = &loop;
        env.pasteboard = &board;
        env.defaults = &defaults;
        env.root = root;
        env.inlineQueues = true;
        env.recognition = recognition;
        env.log = [this](const QString& line) { logs << line; };
        store = std::make_unique<ClipboardHistoryStore>(env);
        loop.runPending();
    }
    void copy(const QString& text) {
        board.appWriteText(text);
        loop.advance(0.5);
    }
    QStringList previews() const {
        QStringList out;
        for (const auto& c : store->items()) out << c.preview;
        return out;
    }
};

QByteArray png() {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(ClipboardHistoryStore, StartsEmptyWithThePinnedBoardAndIgnoresWhatWasAlreadyCopied) {
    Rig rig("start", [](Rig& r) { r.board.appWriteText("before start"); });
    EXPECT_TRUE(rig.store->isLoaded());
    ASSERT_EQ(rig.store->pinboards().size(), 1u);
    EXPECT_EQ(rig.store->pinboards().front().name, "Pinned");
    rig.loop.advance(2);
    EXPECT_TRUE(rig.store->items().empty());
    EXPECT_FALSE(QFile::exists(rig.root + "/history.json"));
}

TEST(ClipboardHistoryStore, CopiesBecomeClipsAndDuplicatesMoveUp) {
    Rig rig("copies");
    rig.copy("one");
    // One debounced save 0.4 s after the change.
    EXPECT_FALSE(QFile::exists(rig.root + "/history.json"));
    rig.loop.advance(0.4);
    EXPECT_TRUE(QFile::exists(rig.root + "/history.json"));
    rig.copy("two");
    rig.copy("one");
    EXPECT_EQ(rig.previews(), (QStringList{"one", "two"}));
    EXPECT_EQ(rig.store->items().front().copyCount, 2);
    EXPECT_LT(rig.store->items().front().firstCopied, rig.store->items().front().date);
    EXPECT_EQ(QDir(rig.root + "/items").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    rig.loop.advance(0.4);
    ASSERT_TRUE(QFile::exists(rig.root + "/history.json"));
    EXPECT_EQ(QFileInfo(rig.root + "/history.json").permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(ClipboardHistoryStore, SkipsSayWhyAndLogNoContent) {
    Rig rig("skips");
    rig.board.appWrite({{{"org.nspasteboard.ConcealedType", ""}, {"public.utf8-plain-text", "hunter2"}}});
    rig.loop.advance(0.5);
    ASSERT_TRUE(rig.store->lastSkip());
    EXPECT_TRUE(rig.store->lastSkip()->startsWith("Skipped a copy (concealed) at "));
    EXPECT_TRUE(rig.store->lastSkip()->endsWith("."));
    EXPECT_TRUE(rig.store->items().empty());
    EXPECT_TRUE(rig.logs.join('\n').contains("Skipped a copy: concealed"));
    EXPECT_FALSE(rig.logs.join('\n').contains("hunter2"));
}

TEST(ClipboardHistoryStore, ChangesDuringACaptureCollapseIntoTheNewest) {
    Rig rig("collapse");
    rig.board.appWriteText("a");
    // The read sees three more copies arrive; the store asks again for the newest.
    rig.board.onNextRead([&] {
        rig.board.appWriteText("b");
        rig.board.appWriteText("c");
    });
    rig.loop.advance(0.5);
    rig.loop.advance(0.1);
    EXPECT_EQ(rig.previews(), (QStringList{"c"}));
}

TEST(ClipboardHistoryStore, AClearDuringACaptureLeavesNothing) {
    Rig rig("clear");
    rig.copy("keep");
    rig.store->pin({rig.store->items().front().id});
    rig.board.onNextRead([&] { rig.store->clear(false); });
    rig.copy("dropped");
    EXPECT_EQ(rig.previews(), (QStringList{"keep"}));
    EXPECT_EQ(QDir(rig.root + "/items").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    rig.store->clear(true);
    EXPECT_TRUE(rig.store->items().empty());
    EXPECT_EQ(rig.store->pinboards().size(), 1u);
}

TEST(ClipboardHistoryStore, DeliveryMarksTheWriteAndMovesTheClipUp) {
    Rig rig("deliver");
    rig.copy("first");
    rig.copy("second");
    const ClipItem first = rig.store->items()[1];
    ClipboardHistoryStore::DeliveryResult result;
    rig.store->deliver(first, ClipboardHistoryStore::Delivery::copy, {}, [&](const auto& r) { result = r; });
    rig.loop.runPending();
    ASSERT_TRUE(result.changeCount);
    EXPECT_FALSE(result.message);
    const auto items = rig.board.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(std::any_of(items[0].begin(), items[0].end(), [&](const PasteboardEntry& e) {
        return e.type == ownWriteType() && e.data == ClipStorage::uuidName(first.id).toUtf8();
    }));
    EXPECT_EQ(rig.previews(), (QStringList{"first", "second"}));
    rig.loop.advance(2);
    EXPECT_EQ(rig.store->items().size(), 2u); // the own write is not captured again
    EXPECT_EQ(rig.store->items().front().copyCount, 1);
}

TEST(ClipboardHistoryStore, DeliveryFailuresAreSentences) {
    Rig rig("failures");
    rig.copy("text");
    ClipItem clip = rig.store->items().front();
    ClipItem tampered = clip;
    tampered.representations.front().file = "../../history.json";
    ClipItem image = clip;
    image.kind = ClipItem::Kind::image;
    image.representations.clear();
    ClipItem files = clip;
    files.kind = ClipItem::Kind::files;
    files.files = {{"/nowhere/a", std::nullopt}};
    struct Case {
        ClipItem clip;
        ClipboardHistoryStore::Delivery delivery;
        QString message;
    };
    using D = ClipboardHistoryStore::Delivery;
    const Case cases[] = {
        {tampered, D::copy, "This item's data is missing."},
        {image, D::copyRecognizedText, "No text was found in this image."},
        {image, D::pastePlainText, "This item has no text."},
        {files, D::copy, "These files are no longer where they were."},
    };
    for (const Case& c : cases) {
        std::optional<QString> message;
        rig.store->deliver(c.clip, c.delivery, {}, [&](const auto& r) { message = r.message; });
        rig.loop.runPending();
        EXPECT_EQ(message, c.message);
    }
    std::optional<QString> combined;
    rig.store->deliverCombined({image, image}, {}, [&](const auto& r) { combined = r.message; });
    rig.loop.runPending();
    EXPECT_EQ(combined, "None of these items has text.");
}

TEST(ClipboardHistoryStore, CombinedTextUsesTheSeparatorAndMovesNothing) {
    Rig rig("combined");
    rig.copy("https://a.com");
    rig.copy("word");
    auto settings = rig.store->settings();
    settings.combineSeparator = ClipboardSettings::Separator::comma;
    rig.store->setSettings(settings);
    ClipItem image = rig.store->items().front();
    image.kind = ClipItem::Kind::image;
    const auto items = rig.store->items();
    rig.store->deliverCombined({items[0], image, items[1]}, {}, [](const auto&) {});
    rig.loop.runPending();
    EXPECT_EQ(rig.board.text(), "word, https://a.com");
    EXPECT_EQ(rig.previews(), (QStringList{"word", "https://a.com"}));
}

TEST(ClipboardHistoryStore, PausesEndInVirtualTime) {
    Rig rig("pause");
    rig.store->pause(15, false);
    rig.copy("while paused");
    EXPECT_TRUE(rig.store->items().empty());
    rig.loop.advance(15 * 60);
    EXPECT_FALSE(rig.store->settings().pausedUntil);
    rig.copy("after");
    EXPECT_EQ(rig.previews(), (QStringList{"after"}));
    rig.store->pause(0, true);
    rig.loop.advance(86'400 * 3);
    EXPECT_TRUE(rig.store->settings().pausedUntil);
    rig.store->resume();
    rig.copy("resumed");
    EXPECT_EQ(rig.previews(), (QStringList{"resumed", "after"}));
    EXPECT_TRUE(rig.defaults.value(ClipboardSettings::kDefaultsKey).isValid());
}

TEST(ClipboardHistoryStore, PinboardEditsFollowTheirRules) {
    Rig rig("boards");
    EXPECT_EQ(rig.store->createPinboard("").name, "Pinboard");
    EXPECT_EQ(rig.store->createPinboard("").name, "Pinboard 2");
    EXPECT_EQ(rig.store->createPinboard("  Notes \t").name, "Notes");
    EXPECT_EQ(rig.store->createPinboard("Notes").name, "Notes 2");
    rig.copy("x");
    const QUuid clip = rig.store->items().front().id;
    rig.store->pin({clip}, QUuid::createUuid()); // unknown pinboard: the first one
    EXPECT_EQ(rig.store->items().front().pinboardID, rig.store->pinboards().front().id);
    const QUuid notes = rig.store->pinboards()[3].id;
    rig.store->renamePinboard(notes, "   ");
    EXPECT_EQ(rig.store->pinboards()[3].name, "Notes");
    rig.store->movePinboards({3}, 0);
    EXPECT_EQ(rig.store->pinboards()[0].id, notes);
    rig.store->deletePinboard(rig.store->pinboards()[1].id, false);
    EXPECT_FALSE(rig.store->items().front().pinboardID);
    rig.store->replaceItem(7, rig.store->items().front()); // a stale index does nothing
    EXPECT_EQ(rig.store->items().size(), 1u);
}

TEST(ClipboardHistoryStore, RetentionRunsOnSettingsChange) {
    Rig rig("retention");
    for (const char* t : {"a", "b", "c"}) rig.copy(t);
    rig.store->pin({rig.store->items().back().id});
    auto s = rig.store->settings();
    s.maxItems = 1;
    rig.store->setSettings(s);
    EXPECT_EQ(rig.previews(), (QStringList{"c", "a"}));
}

TEST(ClipboardHistoryStore, TheHistoryComesBackAndQuitWritesAPendingSave) {
    QString root;
    {
        Rig rig("reload");
        root = rig.root;
        rig.copy("kept");
        rig.store.reset(); // quitting with a save pending writes it
    }
    Rig again("reload2", [&](Rig& r) { r.root = root; });
    EXPECT_EQ(again.previews(), (QStringList{"kept"}));
}

TEST(ClipboardHistoryStore, ATruncatedHistoryIsSetAsideAndItsFoldersKept) {
    QString root;
    QString folder;
    {
        Rig rig("truncated");
        root = rig.root;
        rig.copy("precious");
        folder = rig.store->storage().itemFolder(rig.store->items().front().id);
        rig.loop.advance(0.4);
    }
    QFile file(root + "/history.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(whole.size() - 20));
    file.close();
    Rig again("truncated2", [&](Rig& r) { r.root = root; });
    EXPECT_TRUE(again.store->items().empty());
    EXPECT_EQ(QDir(root).entryList({"history.unreadable-*.json"}).size(), 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    again.copy("new");
    again.loop.advance(0.4);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ClipboardHistoryStore, ImagesAreStoredAndRecognitionIsSkippedWhenOff) {
    Rig rig("images");
    auto s = rig.store->settings();
    s.recognizesImageText = false;
    rig.store->setSettings(s);
    rig.board.appWrite({{{"public.png", png()}}});
    rig.loop.advance(0.5);
    ASSERT_EQ(rig.store->items().size(), 1u);
    const ClipItem& image = rig.store->items().front();
    EXPECT_EQ(image.kind, ClipItem::Kind::image);
    EXPECT_EQ(image.ocrState, ClipItem::OCRState::skipped);
    EXPECT_EQ(image.imageWidth, 20);
    EXPECT_TRUE(QFile::exists(rig.store->storage().itemFolder(image.id) + "/thumb.png"));
}

TEST(ClipboardHistoryStore, TextInImagesIsReadThroughPictureRecognition) {
    const QByteArray image = png();
    nlohmann::json pictures = nlohmann::json::object();
    pictures[QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex().toStdString()] = {{"text", "Total 12\nDue"}};
    SimulatedPictureRecognition recognition(pictures);
    Rig rig("ocr", [&](Rig& r) { r.recognition = &recognition; });
    rig.board.appWrite({{{"public.png", image}}});
    rig.loop.advance(0.5);
    ASSERT_EQ(rig.store->items().size(), 1u);
    EXPECT_EQ(rig.store->items().front().ocrState, ClipItem::OCRState::done);
    EXPECT_EQ(rig.store->items().front().ocrText, "Total 12\nDue");
    EXPECT_EQ(rig.store->items().front().title(), "Total 12");
}
