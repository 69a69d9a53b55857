#pragma once

// The app's own icon, drawn: a rounded square in the brand blues holding the
// layered "V" mark. Used wherever the app shows its icon (About, the welcome
// sheet, the window icon) so no view is left with an empty frame.

#include <QPixmap>

namespace vantrel {

// The icon as a square pixmap of `points` at `devicePixelRatio`.
QPixmap appIconPixmap(double points, qreal devicePixelRatio = 1.0);

} // namespace vantrel
