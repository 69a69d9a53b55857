#pragma once

#include <QString>

namespace vantrel {

// A bundle identifier (or any text) made safe as one folder or socket name:
// every character other than ASCII letters, digits, "." and "-" becomes one
// "-" (a character of several code points counts once). Empty text, or text
// of dots only, which would name "." or "..", becomes "no bundle ID".
QString safeName(const QString& text);

} // namespace vantrel
