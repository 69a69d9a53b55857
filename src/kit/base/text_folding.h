#pragma once

#include <QString>

namespace vantrel {

// Folds case, diacritics and compatibility forms without a locale, then
// lower-cases ("Café" -> "cafe", "ﬁle" -> "file").
// The one folding used wherever names and texts are matched against typed words.
QString foldForSearch(const QString& text);

} // namespace vantrel
