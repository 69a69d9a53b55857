#pragma once

#include <QSet>
#include <QString>

namespace vantrel {

// Sets of file paths compared as plain text: a folder boundary is "/", nothing
// is resolved or normalised, letter case matters, the file system is never
// touched. The root folder (the empty text before a leading "/") is never
// produced or tested.
using PathSet = QSet<QString>;

// The paths plus every folder that holds one of them, up to but not
// including the root.
PathSet withParentFolders(const PathSet& paths);

// True when the set holds `path` itself or one of its folders.
bool containsPathOrParent(const QString& path, const PathSet& paths);

} // namespace vantrel
