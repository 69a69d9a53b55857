#pragma once

#include <QString>

namespace vantrel {

// A size in bytes as short text in the user's current locale ("1.5 KB",
// "25 MB"), in steps of `base`: 1000 for disk sizes, 1024 for memory.
QString formatBytes(double value, double base);

} // namespace vantrel
