#include "menubar/menu_bar_sources.h"

#include <QFileInfo>

namespace vantrel {

QString captureItemName(const CaptureItem& item) {
    if (item.title) return *item.title;
    if (item.isRecording()) return {};
    return QFileInfo(item.url.toLocalFile()).completeBaseName();
}

QString captureItemLabel(const CaptureItem& item) {
    return item.kindLabel + QStringLiteral(" \u00B7 ") + captureItemName(item);
}

} // namespace vantrel
