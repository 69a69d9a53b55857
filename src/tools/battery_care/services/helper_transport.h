#pragma once

#include "kit/base/main_loop.h"
#include "shared/charge/charge_messages.h"
#include "shared/charge/charge_wire.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

class QLocalSocket;

namespace vantrel {

class ChargeHelperService;

// One call's outcome: a reply (none: time-out, connection error, no data or
// data that doesn't decode), or the helper's end of the socket belongs to
// the wrong user.
struct HelperOutcome {
    bool signatureRejected = false;
    std::optional<HelperReply> reply;
};

// The client's end of the helper's socket.
class HelperTransport {
public:
    using Done = std::function<void(HelperOutcome)>;
    virtual ~HelperTransport() = default;
    // Sends one frame; `done` runs exactly once, on the main loop.
    virtual void exchange(HelperMethod method, const QByteArray& body, Done done) = 0;
    // Drops the connection; the next exchange makes a new one.
    virtual void drop() = 0;
    // Runs when the current connection ends by itself.
    std::function<void()> onInvalidated;
};

// The real transport: connects on first use (starting the helper the way
// the service manager would), checks that root owns the other end (the
// simulated Mac: the helper's own user), times each call out after 20 s
// and drops a reply that comes later by its call id.
class SocketHelperTransport final : public QObject, public HelperTransport {
    Q_OBJECT
public:
    static constexpr double kTimeout = 20.0;
    SocketHelperTransport(MainLoop& loop, ChargeHelperService& service);
    ~SocketHelperTransport() override;
    void exchange(HelperMethod method, const QByteArray& body, Done done) override;
    void drop() override;

private:
    struct Pending;
    void connectNow();
    void flush();
    void finish(std::uint32_t id, HelperOutcome outcome);
    void readReplies();
    void lost();

    MainLoop& m_loop;
    ChargeHelperService& m_service;
    std::unique_ptr<QLocalSocket> m_socket;
    bool m_verified = false;
    std::uint32_t m_nextId = 0;
    std::map<std::uint32_t, std::unique_ptr<Pending>> m_pending;
    ScopedTimer m_retry;
    ReplyFrameReader m_reader{1 << 20};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
