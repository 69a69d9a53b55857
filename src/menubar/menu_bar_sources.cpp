#include "menubar/menu_bar_sources.h"

#include <QFileInfo>

namespace vantrel {

QString RecentCaptureItem::name() const {
    if (title) return *title;
    if (isRecording) return {};
    return QFileInfo(path).completeBaseName();
}

QString RecentCaptureItem::label() const { return kindLabel + QStringLiteral(" \u00B7 ") + name(); }

} // namespace vantrel
