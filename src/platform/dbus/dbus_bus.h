#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QDBusConnection;

namespace vantrel {

// The buses of this session, from the standard variables:
// DBUS_SYSTEM_BUS_ADDRESS (the well-known system socket when unset) and
// DBUS_SESSION_BUS_ADDRESS (empty when unset: there is no session bus).
struct DbusAddresses {
    QString system;
    QString session;
    static DbusAddresses fromEnvironment();
};

// One connection of our own to the message bus at an address. Every call
// waits for its answer at most its time-out, so a hung service costs the
// caller a bounded stall and never a hang. Safe to use from any thread.
class DbusBus {
public:
    static constexpr int kDefaultTimeoutMs = 500;
    static constexpr int kConnectTimeoutMs = 1000;

    // None when the bus can't be reached at that address, or doesn't let us
    // in within the time-out (a bus whose policy drops our greeting would
    // otherwise hold the caller for the library's 25 seconds).
    static std::shared_ptr<DbusBus> connect(const QString& address, int timeoutMs = kConnectTimeoutMs);
    ~DbusBus();
    DbusBus(const DbusBus&) = delete;
    DbusBus& operator=(const DbusBus&) = delete;

    struct Call {
        QString service;
        QString path;
        QString interface;
        QString method;
        QVariantList arguments;
        int timeoutMs = kDefaultTimeoutMs;
    };
    // The reply's arguments; none when the call failed or took too long
    // (`error` then gets the bus's error name and text).
    std::optional<QVariantList> call(const Call& call, QString* error = nullptr) const;
    // Every property of one interface of an object; none when unreadable.
    std::optional<QVariantMap> properties(const QString& service, const QString& path, const QString& interface,
                                          int timeoutMs = kDefaultTimeoutMs) const;
    // Whether some program owns the name now.
    bool hasOwner(const QString& service) const;

    const QString& address() const { return m_address; }
    QDBusConnection connection() const;

private:
    DbusBus(QString name, QString address);
    QString m_name;
    QString m_address;
};

} // namespace vantrel
