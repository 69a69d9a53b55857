#pragma once

#include <QByteArrayList>
#include <cstdint>
#include <optional>

namespace vantrel {

// The fields of /proc/<pid>/stat after the process name, starting with its
// state ("R", "S" …), then the parent id, and so on. Nothing when the process
// is gone or the line can't be read.
std::optional<QByteArrayList> procStatFields(std::int64_t pid);

} // namespace vantrel
