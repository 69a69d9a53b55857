#pragma once

#include "kit/base/result.h"

#include <QByteArray>
#include <QString>

class QDateTime;

namespace vantrel {

// Why a file from outside was not read.
enum class OutsideFileProblem {
    missing,    // nothing at the path
    isFolder,   // a folder, not a file
    notRegular, // a FIFO, a device, a socket, or a link where none is allowed
    tooLarge,   // over the reader's limit
    unreadable, // no permission, or a read failed
};

struct OutsideFileError {
    OutsideFileProblem problem = OutsideFileProblem::unreadable;
    QString reason; // short English text, for logs and messages
};

// Whether a symbolic link at the path is followed. A followed link still
// has to end at a regular file.
enum class FollowLinks { no, yes };

// The one way to read a file that someone else can put in place (settings,
// staged imports, shared state, other programs' configs): never blocks on a
// FIFO, never opens a device, never reads more than `limit` bytes.
Result<QByteArray, OutsideFileError> readOutsideFile(const QString& path, qint64 limit,
                                                     FollowLinks follow = FollowLinks::no);

// The last `tail` bytes of a file from outside (all of a smaller one), with
// the same checks; the size of the file doesn't matter, nothing before the
// tail is read.
Result<QByteArray, OutsideFileError> readOutsideFileTail(const QString& path, qint64 tail,
                                                         FollowLinks follow = FollowLinks::no);

// The same for an already encoded path.
Result<QByteArray, OutsideFileError> readOutsideFile(const char* path, qint64 limit,
                                                     FollowLinks follow = FollowLinks::no);

// Where an unreadable file is set aside before a fresh one replaces it:
// "<name>.unreadable-<UTC time>.<suffix>" beside it, "-2", "-3"… added while
// that is taken. A file without a suffix gets `fallbackSuffix`.
QString unreadableCopyPath(const QString& path, const QDateTime& when, const QString& fallbackSuffix = {});

} // namespace vantrel
