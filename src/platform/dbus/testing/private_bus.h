#pragma once

#include "platform/dbus/dbus_bus.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace vantrel::testing {

// A message bus of the test's own: a dbus-daemon started on a private
// socket, with python3-dbusmock services put on it. Tests point backends at
// address() (as their system and session bus alike); nothing here touches
// the machine's own buses. Everything started is ended with the fixture.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return m_address; }
    // A connection of the test's own, for driving the mocks.
    DbusBus& bus() { return *m_bus; }

    // Starts a dbusmock template ("upower", "logind", …) that owns
    // `busName`; false when it did not come up.
    bool startTemplate(const QString& templateName, const QString& busName, const QJsonObject& parameters = {});
    // Starts a bare mock object that owns `busName` at `path` with `interface`.
    bool startMock(const QString& busName, const QString& path, const QString& interface);
    // Ends the program that owns `busName` (a service going away).
    void stop(const QString& busName);

    // Calls a method of a mock's control interface (AddMethod, AddDischargingBattery, …).
    std::optional<QVariantList> control(const QString& busName, const QString& path, const QString& method,
                                        const QVariantList& arguments);
    // The names of the methods a mock object was called with, in order.
    QStringList calledMethods(const QString& busName, const QString& path);
    // The arguments of each call of `method`, in order.
    std::vector<QVariantList> callsOf(const QString& busName, const QString& path, const QString& method);

private:
    bool startService(const QStringList& arguments, const QString& busName);

    QString m_dir;
    QString m_address;
    std::unique_ptr<QProcess> m_daemon;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> m_services;
    std::shared_ptr<DbusBus> m_bus;
};

} // namespace vantrel::testing
