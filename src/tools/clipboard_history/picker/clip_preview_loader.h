#pragma once

// What the preview pane shows beyond a clip's stored preview: the formatting
// of a rich-text clip, the whole text of a long one (its first 200,000
// characters), the picture of an image clip at most 900 pixels on its longer
// side. Files are read on the history's storage queue and decoded off the
// main thread; the answer comes on the main loop.

#include "tools/clipboard_history/engine/clip_rich_text.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace vantrel {

class ClipboardHistoryStore;
class MainLoop;
struct ClipItem;

struct ClipPreviewData {
    std::optional<RichText> rich;
    std::optional<QString> text;
    std::optional<QImage> image;
};

namespace ClipPreviewLoader {
inline constexpr int kTextLimit = 200000;
inline constexpr int kPictureSide = 900;
// Runs a job off the main thread (inline in tests).
using Background = std::function<void(std::function<void()>)>;
// `done` runs once, on the main loop, only when something was loaded.
void load(ClipboardHistoryStore& store, const ClipItem& clip, MainLoop& loop, Background background,
          std::function<void(ClipPreviewData)> done);
} // namespace ClipPreviewLoader

} // namespace vantrel
