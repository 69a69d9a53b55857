#include "kit/ui/vantrel_notifier.h"

namespace vantrel {

VantrelNotifier::VantrelNotifier(NotificationCenter& center, MainLoop& loop) : m_center(center), m_loop(loop) {}

VantrelNotifier::~VantrelNotifier() {
    if (m_installed && m_center.delegate() == this) m_center.setDelegate(nullptr);
}

QString VantrelNotifier::identifier(ToolID tool, const std::optional<QString>& part1,
                                    const std::optional<QString>& part2) {
    QStringList pieces{QStringLiteral("vantrel"), rawValue(tool)};
    if (part1) pieces << *part1;
    if (part2) pieces << *part2;
    return pieces.join(QLatin1Char('.'));
}

NotificationContent VantrelNotifier::content(ToolID tool, const QString& title, const QString& body,
                                             bool playsSound, const QMap<QString, QString>& extra) {
    NotificationContent c;
    c.title = title;
    c.body = body;
    c.playsSound = playsSound;
    c.userInfo = extra;
    c.userInfo.insert(QStringLiteral("tool"), rawValue(tool));
    return c;
}

std::optional<ToolID> VantrelNotifier::toolOf(const NotificationResponse& response) {
    QString name;
    auto it = response.request.content.userInfo.constFind(QStringLiteral("tool"));
    if (it != response.request.content.userInfo.constEnd()) {
        name = it.value();
    } else {
        QStringList pieces = response.request.identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (pieces.size() < 2 || pieces[0] != QStringLiteral("vantrel")) return std::nullopt;
        name = pieces[1];
    }
    return toolFromRawValue(name);
}

void VantrelNotifier::install() {
    if (m_installed) return;
    m_installed = true;
    m_center.setDelegate(this);
}

void VantrelNotifier::post(ToolID tool, const QString& title, const QString& body,
                           const std::optional<QString>& part1, const std::optional<QString>& part2, bool playsSound,
                           const QMap<QString, QString>& extra) {
    install();
    NotificationRequest request{identifier(tool, part1, part2), content(tool, title, body, playsSound, extra)};
    std::weak_ptr<int> alive = m_alive;
    m_loop.post([this, alive, request] {
        if (alive.lock()) deliver(request);
    });
}

void VantrelNotifier::deliver(const NotificationRequest& request) {
    std::weak_ptr<int> alive = m_alive;
    auto add = [this, alive, request] {
        if (!alive.lock()) return;
        // Failures end only this delivery; nothing is retried or reported.
        m_center.add(request, [](NotificationCenter::Error) {});
    };
    m_center.authorizationStatus([this, alive, add](std::optional<NotificationAuthorization> status,
                                                    NotificationCenter::Error error) {
        if (!alive.lock() || error || !status) return;
        if (*status != NotificationAuthorization::notDetermined) {
            add();
            return;
        }
        // Asked once; granted, refused or failed, the request is added anyway.
        m_center.requestAuthorization([add](bool, NotificationCenter::Error) { add(); });
    });
}

void VantrelNotifier::requestAuthorization(std::function<void(bool)> done) {
    m_center.requestAuthorization([done](bool granted, NotificationCenter::Error error) {
        if (done) done(granted && !error);
    });
}

void VantrelNotifier::remove(ToolID tool, const std::optional<QString>& part1, const std::optional<QString>& part2) {
    QString id = identifier(tool, part1, part2);
    m_center.removePending({id});
    m_center.removeDelivered({id});
}

void VantrelNotifier::addHandler(const QString& prefix, Handler run) {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const auto& h) { return h.first == prefix; }),
                     m_handlers.end());
    m_handlers.emplace_back(prefix, std::move(run));
}

QStringList VantrelNotifier::handlerPrefixes() const {
    QStringList out;
    for (const auto& h : m_handlers) out << h.first;
    return out;
}

void VantrelNotifier::handle(const NotificationResponse& response) {
    const QString& id = response.request.identifier;
    // Copy: a handler may register another one while it runs.
    auto handlers = m_handlers;
    for (const auto& [prefix, run] : handlers) {
        if (id.startsWith(prefix, Qt::CaseSensitive) && run && run(response)) return;
    }
    auto tool = toolOf(response);
    if (tool && openTool) openTool(*tool);
}

unsigned VantrelNotifier::willPresent(const NotificationRequest&) { return presentBanner | presentList | presentSound; }

void VantrelNotifier::didReceive(const NotificationResponse& response, std::function<void()> completion) {
    std::weak_ptr<int> alive = m_alive;
    m_loop.post([this, alive, response, completion] {
        if (alive.lock()) handle(response);
        if (completion) completion();
    });
}

} // namespace vantrel
