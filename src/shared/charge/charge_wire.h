#pragma once

// Frames on the helper's Unix socket. A request is the method byte, a 4-byte
// big-endian call id, a 4-byte big-endian length and the body; a reply is the
// call id, the length (0: no data) and the body.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

QByteArray requestFrame(std::uint8_t method, std::uint32_t callId, const QByteArray& body);
QByteArray replyFrame(std::uint32_t callId, const QByteArray& body);

// Reads request frames as bytes arrive, holding at most `limit` body bytes:
// a longer body is skipped as it arrives and reported as too large.
class RequestFrameReader {
public:
    struct Frame {
        std::uint8_t method = 0;
        std::uint32_t callId = 0;
        QByteArray body;
        bool tooLarge = false;
    };

    explicit RequestFrameReader(int limit) : m_limit(limit) {}
    std::vector<Frame> feed(const QByteArray& bytes);

private:
    int m_limit;
    QByteArray m_header;
    std::optional<Frame> m_frame;
    std::uint32_t m_remaining = 0;
};

// Reads reply frames; a body over `limit` makes the stream unusable.
class ReplyFrameReader {
public:
    struct Frame {
        std::uint32_t callId = 0;
        QByteArray body;
    };
    explicit ReplyFrameReader(int limit) : m_limit(limit) {}
    // False once the stream broke its limit.
    bool feed(const QByteArray& bytes, std::vector<Frame>& out);

private:
    int m_limit;
    QByteArray m_buffer;
};

} // namespace vantrel
