#pragma once

#include <QByteArray>
#include <QStringList>

namespace vantrel {

class FileMetadataIndex;
class ProcessRunner;

// Stand-ins for the metadata command-line tools, answered from the app's own
// index: "mdfind" (paths of matching items, one a line) and "mdimport"
// (reads a file or folder into the index again).
namespace MetadataTools {

struct Output {
    int exitStatus = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// mdfind [-onlyin folder]... [-name text] [-0] [query]
// The query is one comparison "attribute == 'value'" (or "value"), or plain
// words matched against names. Nothing of it is ever run by a shell.
Output find(FileMetadataIndex& index, const QStringList& arguments);
// mdimport path...
Output import(FileMetadataIndex& index, const QStringList& arguments);

// Puts both stand-ins into the runner's program table under /usr/bin.
void install(ProcessRunner& runner, FileMetadataIndex& index);

} // namespace MetadataTools

} // namespace vantrel
