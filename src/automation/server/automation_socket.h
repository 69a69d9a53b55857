#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <sys/un.h>

namespace vantrel {

class AppFolders;

// The automation socket's place, address and framing, shared by the app's
// server and the command's client. One message is UTF-8 JSON followed by one
// line feed; a connection carries one request and at most one reply.
namespace AutomationSocket {

// Longest message gathered before its line feed (4 MiB less one byte).
inline constexpr qsizetype kMaxMessage = 4194303;
inline constexpr qsizetype kReadChunk = 65536;
// Longest socket path, in UTF-8 bytes, that gets an address.
inline constexpr qsizetype kMaxPathBytes = 103;

// "automation.sock" in the support folder for the release build; a test or
// development copy's socket is "automation-<last part>.sock" beside its
// support folder.
QString path(const std::optional<QString>& bundleID, const QString& supportFolder,
             const QString& releaseBundleID);
QString path(const AppFolders& folders);

// The Unix-domain address of a path; none when the path is too long.
std::optional<sockaddr_un> address(const QString& path);

// A connected descriptor, or -1.
int connect(const QString& path);

// Writes the bytes and one line feed; false when the write ended early.
// A peer that has gone away never raises SIGPIPE.
bool write(const QByteArray& bytes, int fd);

// Reads one message (without its line feed). Bytes after the first line
// feed are dropped. Fails when nothing arrived before the end of the stream
// or the receive time-out, or when more than kMaxMessage bytes came without
// a line feed. With `totalSeconds` above 0 the whole message must arrive
// within that time, so a peer that trickles bytes can't hold the reader;
// `now` (seconds, any origin) defaults to the monotonic clock.
std::optional<QByteArray> read(int fd, double totalSeconds = 0, const std::function<double()>& now = {});

// Socket time-outs in seconds (0 or less: wait for ever).
void setReceiveTimeout(int fd, double seconds);
void setSendTimeout(int fd, double seconds);

} // namespace AutomationSocket
} // namespace vantrel
