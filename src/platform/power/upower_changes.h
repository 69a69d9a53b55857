#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vantrel {

class DbusBus;

// Tells when UPower's display device (its summary of the machine's power)
// changes, when UPower's OnBattery changes, when a line-power device goes
// online or offline, and when a device comes or goes: a burst of these told
// once, on the thread this object lives on (the main thread).
class UpowerChanges final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.UPower";
    static constexpr const char* kDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";

    // False from `subscribe` when the bus refused the match.
    explicit UpowerChanges(std::shared_ptr<DbusBus> bus, QObject* parent = nullptr);
    ~UpowerChanges() override;
    bool isSubscribed() const { return m_subscribed; }

    std::uint64_t add(std::function<void()> handler);
    void remove(std::uint64_t id);
    bool isEmpty() const { return m_handlers.empty(); }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void sourceChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void deviceChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void deviceAddedOrRemoved();

private:
    void tell();
    void schedule();
    bool wire(bool on);

    std::shared_ptr<DbusBus> m_bus;
    bool m_subscribed = false;
    bool m_pending = false;
    std::map<std::uint64_t, std::function<void()>> m_handlers;
    std::uint64_t m_next = 1;
};

} // namespace vantrel
