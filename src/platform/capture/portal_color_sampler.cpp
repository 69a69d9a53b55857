#include "platform/capture/portal_color_sampler.h"

#include "platform/dbus/dbus_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vantrel {
namespace {

constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenshot[] = "org.freedesktop.portal.Screenshot";
constexpr char kRequest[] = "org.freedesktop.portal.Request";

std::optional<SampledColor> colourOf(const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("color"));
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    double r = 0, g = 0, b = 0;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    // The portal's colours are sRGB components.
    return SampledColor{QStringLiteral("sRGB"), QStringLiteral("sRGB"), true, {r, g, b, 1}};
}

} // namespace

PortalColorSampler::PortalColorSampler(std::shared_ptr<DbusBus> bus) : m_bus(std::move(bus)) {
    // Every request's answer; those of other callers are not in the waiting list.
    m_bus->connection().connect(QString(), QString(), QString::fromLatin1(kRequest), QStringLiteral("Response"), this,
                                SLOT(response(QDBusMessage)));
}

PortalColorSampler::~PortalColorSampler() = default;

bool PortalColorSampler::isAvailable(const DbusBus& bus) { return bus.hasOwner(QString::fromLatin1(kService)); }

void PortalColorSampler::pick(std::function<void(std::optional<SampledColor>)> done) {
    QDBusConnection connection = m_bus->connection();
    const QString token = QStringLiteral("vantrel%1").arg(++m_next);
    // The request's path is known before the call, so its answer cannot be missed.
    const QString sender = connection.baseService().mid(1).replace(u'.', u'_');
    const QString path = QString::fromLatin1(kPath) + QStringLiteral("/request/") + sender + u'/' + token;
    m_waiting[path] = std::move(done);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kScreenshot), QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return finish(path, std::nullopt);
        // An older portal answers on a path of its own choosing.
        const QString handle = reply.value().path();
        if (handle != path && m_waiting.count(path)) {
            m_waiting[handle] = std::move(m_waiting[path]);
            m_waiting.erase(path);
        }
    });
}

void PortalColorSampler::response(const QDBusMessage& message) {
    const auto args = message.arguments();
    std::optional<SampledColor> answer;
    if (args.size() >= 2 && args.at(0).toUInt() == 0)
        answer = colourOf(qdbus_cast<QVariantMap>(args.at(1)));
    finish(message.path(), answer);
}

void PortalColorSampler::finish(const QString& path, std::optional<SampledColor> answer) {
    auto it = m_waiting.find(path);
    if (it == m_waiting.end())
        return;
    auto done = std::move(it->second);
    m_waiting.erase(it);
    done(std::move(answer));
}

} // namespace vantrel
