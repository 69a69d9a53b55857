#include "tools/clipboard_history/engine/clip_capture.h"

#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QByteArray png(int w = 4, int h = 3) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Reading {
    ClipCapture::Outcome outcome;
    QString describe() const {
        if (auto* c = std::get_if<ClipCapture::Clip>(&outcome)) return "clip " + rawValue(c->clip.kind);
        if (auto* o = std::get_if<ClipCapture::OwnWrite>(&outcome))
            return o->id ? "own " + o->id->toString(QUuid::WithoutBraces) : QString("own");
        if (auto* s = std::get_if<ClipCapture::Skipped>(&outcome)) return "skipped " + s->reason;
        if (std::holds_alternative<ClipCapture::ChangedDuringRead>(outcome)) return "changed";
        return "nothing";
    }
};

Reading readOnce(SimPasteboard& board, const ClipboardSettings& settings = {},
                 std::optional<QString> front = std::nullopt) {
    return {ClipCapture::read(board, board.changeCount(), settings, front)};
}

} // namespace

TEST(ClipCapture, OutcomesFollowTheRulesInOrder) {
    const QByteArray mb(1'048'576, 'x');
    const QByteArray overMb = mb + "x";
    const QUuid id = QUuid::createUuid();
    ClipboardSettings filesOff;
    filesOff.keepsFiles = false;
    ClipboardSettings imagesOff;
    imagesOff.keepsImages = false;
    ClipboardSettings textOff;
    textOff.keepsText = false;
    ClipboardSettings oneMB;
    oneMB.maxItemMB = 0;
    ClipboardSettings marksKept;
    marksKept.skipsMarkedItems = false;
    struct Case {
        const char* name;
        std::vector<PasteboardItemData> content;
        ClipboardSettings settings;
        std::optional<QString> front;
        QString expected;
    };
    const Case cases[] = {
        {"empty", {}, {}, {}, "nothing"},
        {"snippet beats own", {{{snippetTemporaryType(), "1"}, {ownWriteType(), id.toString().toUtf8()}}}, {}, {}, "skipped text snippets"},
        {"own write", {{{ownWriteType(), id.toString(QUuid::WithoutBraces).toUpper().toUtf8()}, {"public.utf8-plain-text", "x"}}}, {}, {},
         "own " + id.toString(QUuid::WithoutBraces)},
        {"combined", {{{ownWriteType(), "combined"}}}, {}, {}, "own"},
        {"concealed", {{{"org.nspasteboard.ConcealedType", ""}, {"public.utf8-plain-text", "pw"}}}, {}, {}, "skipped concealed"},
        {"concealed kept", {{{"org.nspasteboard.ConcealedType", ""}, {"public.utf8-plain-text", "pw"}}}, marksKept, {}, "clip text"},
        {"transient", {{{"org.nspasteboard.TransientType", ""}, {"public.utf8-plain-text", "t"}}}, {}, {}, "skipped transient"},
        {"excluded source", {{{"org.nspasteboard.source", "com.bitwarden.desktop"}, {"public.utf8-plain-text", "t"}}}, {}, QString("com.other"), "skipped excluded app"},
        {"excluded front", {{{"public.utf8-plain-text", "t"}}}, {}, QString("org.keepassxc.keepassxc"), "skipped excluded app"},
        {"files", {{{"public.file-url", "file:///tmp/a"}, {"public.png", png()}, {"public.utf8-plain-text", "a"}}}, {}, {}, "clip files"},
        {"files off", {{{"public.file-url", "file:///tmp/a"}, {"public.png", png()}}}, filesOff, {}, "skipped files are off"},
        {"url not a file", {{{"public.file-url", "https://x.com"}, {"public.utf8-plain-text", "a"}}}, {}, {}, "clip text"},
        {"promise", {{{"com.apple.NSFilePromiseItemMetaData", "m"}}}, {}, {}, "skipped file promise"},
        {"image", {{{"public.png", png()}, {"public.utf8-plain-text", "caption"}}}, {}, {}, "clip image"},
        {"images off", {{{"public.tiff", png()}}}, imagesOff, {}, "skipped images are off"},
        {"png over, tiff under", {{{"public.png", overMb}, {"public.tiff", png()}}}, oneMB, {}, "clip image"},
        {"image too large", {{{"public.png", overMb}}}, oneMB, {}, "skipped image too large"},
        {"text off", {{{"public.utf8-plain-text", "t"}}}, textOff, {}, "skipped text is off"},
        {"text too large", {{{"public.utf8-plain-text", overMb}}}, oneMB, {}, "skipped text too large"},
        {"text at the limit", {{{"public.utf8-plain-text", mb}}}, oneMB, {}, "clip text"},
        {"rtf over only", {{{"public.rtf", overMb}}}, oneMB, {}, "nothing"},
        {"spaces", {{{"public.utf8-plain-text", "   \n"}}}, {}, {}, "skipped empty"},
        {"spaces with rtf", {{{"public.utf8-plain-text", "   "}, {"public.rtf", "{\\rtf1 }"}}}, {}, {}, "clip richText"},
        {"link", {{{"public.utf8-plain-text", "https://example.com"}}}, {}, {}, "clip link"},
        {"link with space", {{{"public.utf8-plain-text", "https://example.com and"}}}, {}, {}, "clip text"},
        {"html only", {{{"public.html", "<b>bold</b>"}}}, {}, {}, "clip richText"},
    };
    for (const Case& c : cases) {
        SimPasteboard board;
        board.appWrite(c.content);
        EXPECT_EQ(readOnce(board, c.settings, c.front).describe(), c.expected) << c.name;
    }
}

TEST(ClipCapture, AClipCarriesItsContent) {
    SimPasteboard board;
    board.appWrite({{{"public.png", png(8, 6)}, {"public.utf8-plain-text", "caption"}, {"org.nspasteboard.source", "com.example"}}});
    auto reading = readOnce(board);
    auto* clip = std::get_if<ClipCapture::Clip>(&reading.outcome);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->clip.imageSize, QSize(8, 6));
    ASSERT_EQ(clip->clip.representations.size(), 2u);
    EXPECT_EQ(clip->clip.representations[1].first, "public.utf8-plain-text");
    EXPECT_EQ(clip->clip.sourceBundleID, "com.example");
    EXPECT_TRUE(clip->clip.preview.isEmpty());

    board.appWriteText(QString(10'001, u'z'));
    reading = readOnce(board);
    clip = std::get_if<ClipCapture::Clip>(&reading.outcome);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->clip.preview.size(), 10'000);
    EXPECT_TRUE(clip->clip.hasMoreText);
}

TEST(ClipCapture, AChangeWhileReadingIsReported) {
    SimPasteboard board;
    board.appWriteText("first");
    const auto count = board.changeCount();
    board.onNextRead([&] { board.appWriteText("second"); });
    EXPECT_TRUE(std::holds_alternative<ClipCapture::ChangedDuringRead>(ClipCapture::read(board, count, {}, {})));
    EXPECT_TRUE(std::holds_alternative<ClipCapture::ChangedDuringRead>(ClipCapture::read(board, count, {}, {})));
}
