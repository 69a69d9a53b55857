#pragma once

#include <QString>
#include <cstdint>

namespace vantrel {

// A size in bytes as short text in the user's current locale ("1.5 KB",
// "25 MB"), in steps of `base`: 1000 for disk sizes, 1024 for memory.
QString formatBytes(double value, double base);

// A file size as file managers show it: decimal units, whole KB, one
// decimal in MB, two from GB on (trailing zeros dropped), and zero as
// "0 bytes", never a word.
QString formatFileBytes(std::int64_t bytes);

} // namespace vantrel
