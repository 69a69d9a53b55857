#pragma once

#include <QString>

namespace vantrel {

// Folds case and diacritics without a locale, then lower-cases ("Café" -> "cafe").
// The one folding used wherever names and texts are matched against typed words.
QString foldCaseAndDiacritics(const QString& text);

} // namespace vantrel
