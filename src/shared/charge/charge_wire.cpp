#include "shared/charge/charge_wire.h"

#include <QtEndian>

namespace vantrel {
namespace {

void putU32(QByteArray& out, std::uint32_t v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}
std::uint32_t getU32(const char* p) { return qFromBigEndian<std::uint32_t>(p); }

} // namespace

QByteArray requestFrame(std::uint8_t method, std::uint32_t callId, const QByteArray& body) {
    QByteArray out;
    out.reserve(9 + body.size());
    out.append(static_cast<char>(method));
    putU32(out, callId);
    putU32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body);
    return out;
}

QByteArray replyFrame(std::uint32_t callId, const QByteArray& body) {
    QByteArray out;
    out.reserve(8 + body.size());
    putU32(out, callId);
    putU32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body);
    return out;
}

std::vector<RequestFrameReader::Frame> RequestFrameReader::feed(const QByteArray& bytes) {
    std::vector<Frame> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (!m_frame) {
            const qsizetype take = std::min<qsizetype>(9 - m_header.size(), bytes.size() - at);
            m_header.append(bytes.constData() + at, take);
            at += take;
            if (m_header.size() < 9) break;
            Frame f;
            f.method = static_cast<std::uint8_t>(m_header[0]);
            f.callId = getU32(m_header.constData() + 1);
            m_remaining = getU32(m_header.constData() + 5);
            f.tooLarge = m_remaining > static_cast<std::uint32_t>(m_limit);
            m_header.clear();
            m_frame = std::move(f);
        }
        const qsizetype take = std::min<qsizetype>(m_remaining, bytes.size() - at);
        if (!m_frame->tooLarge) m_frame->body.append(bytes.constData() + at, take); // held only under the limit
        at += take;
        m_remaining -= static_cast<std::uint32_t>(take);
        if (m_remaining == 0) {
            out.push_back(std::move(*m_frame));
            m_frame.reset();
        }
    }
    return out;
}

bool ReplyFrameReader::feed(const QByteArray& bytes, std::vector<Frame>& out) {
    m_buffer.append(bytes);
    while (m_buffer.size() >= 8) {
        const std::uint32_t length = getU32(m_buffer.constData() + 4);
        if (length > static_cast<std::uint32_t>(m_limit)) return false;
        if (m_buffer.size() < 8 + static_cast<qsizetype>(length)) break;
        out.push_back({getU32(m_buffer.constData()), m_buffer.mid(8, length)});
        m_buffer.remove(0, 8 + length);
    }
    return true;
}

} // namespace vantrel
