#include "tools/clipboard_history/picker/clip_preview_loader.h"

#include "kit/base/main_loop.h"
#include "platform/pasteboard/pasteboard.h"
#include "tools/clipboard_history/engine/clip_content.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"

#include <QPointer>
#include <memory>

namespace vantrel::ClipPreviewLoader {

namespace {

// The whole text, when the stored preview was cut.
void loadText(ClipboardHistoryStore& store, const ClipItem& clip, std::function<void(ClipPreviewData)> done) {
    if (!clip.hasMoreText) return;
    store.plainText(clip, [done](std::optional<QString> text) {
        if (!text) return;
        ClipPreviewData data;
        data.text = text->left(kTextLimit);
        done(std::move(data));
    });
}

} // namespace

void load(ClipboardHistoryStore& store, const ClipItem& clip, MainLoop& loop, Background background,
          std::function<void(ClipPreviewData)> done) {
    QPointer<ClipboardHistoryStore> weak(&store);
    // Decoding runs in the background and answers on the main loop.
    auto decodeOff = [&loop, background](std::function<ClipPreviewData()> decode,
                                         std::function<void(ClipPreviewData)> answer) {
        MainLoop* main = &loop;
        auto job = [main, decode, answer] {
            auto result = std::make_shared<ClipPreviewData>(decode());
            main->post([result, answer] { answer(std::move(*result)); });
        };
        if (background) background(job);
        else job();
    };
    if (clip.kind == ClipItem::Kind::richText) {
        auto rtf = std::find_if(clip.representations.begin(), clip.representations.end(),
                                [](const ClipItem::Representation& r) { return r.type == QLatin1String(pasteboard_types::kRTF); });
        if (rtf == clip.representations.end()) {
            loadText(store, clip, done);
            return;
        }
        store.readRepresentation(clip.id, rtf->file, [weak, clip, done, decodeOff](std::optional<QByteArray> bytes) {
            if (!weak) return;
            if (!bytes) {
                loadText(*weak, clip, done);
                return;
            }
            decodeOff(
                [bytes] {
                    ClipPreviewData data;
                    data.rich = ClipRichText::decode(*bytes, kTextLimit);
                    return data;
                },
                [weak, clip, done](ClipPreviewData data) {
                    if (data.rich) done(std::move(data));
                    else if (weak) loadText(*weak, clip, done); // unreadable RTF: the plain text
                });
        });
        return;
    }
    if (clip.kind == ClipItem::Kind::image) {
        if (clip.representations.empty()) return;
        store.readRepresentation(clip.id, clip.representations.front().file,
                                 [done, decodeOff](std::optional<QByteArray> bytes) {
                                     if (!bytes) return;
                                     decodeOff(
                                         [bytes] {
                                             ClipPreviewData data;
                                             if (auto png = ClipContent::pngThumbnail(*bytes, kPictureSide)) {
                                                 QImage image = QImage::fromData(*png, "PNG");
                                                 if (!image.isNull()) data.image = image;
                                             }
                                             return data;
                                         },
                                         [done](ClipPreviewData data) {
                                             if (data.image) done(std::move(data));
                                         });
                                 });
        return;
    }
    if (clip.kind == ClipItem::Kind::text || clip.kind == ClipItem::Kind::link) loadText(store, clip, done);
}

} // namespace vantrel::ClipPreviewLoader
