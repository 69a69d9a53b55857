#pragma once

// Desktop notifications of the tools. Every notification is named after the
// tool that posted it; a click goes to a handler a tool registered for that
// family of notifications or, by default, to the posting tool's page.

#include "kit/catalog/tool_id.h"
#include "kit/base/main_loop.h"
#include "platform/notifications/notification_center.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class VantrelNotifier final : public NotificationCenterDelegate {
public:
    using Handler = std::function<bool(const NotificationResponse&)>;

    VantrelNotifier(NotificationCenter& center, MainLoop& loop);
    ~VantrelNotifier() override;

    // Opens a tool's page; set by the app at start-up.
    std::function<void(ToolID)> openTool;

    // "vantrel", the tool's raw value and each present part, joined with ".".
    static QString identifier(ToolID tool, const std::optional<QString>& part1 = std::nullopt,
                              const std::optional<QString>& part2 = std::nullopt);
    // The content of a post. The posting tool always wins over a "tool" entry
    // in `extra`, so a click only ever opens the tool that posted it.
    static NotificationContent content(ToolID tool, const QString& title, const QString& body, bool playsSound,
                                       const QMap<QString, QString>& extra);
    // The tool a click opens by default: the "tool" entry, else the second
    // piece of a "vantrel." identifier; none when that names no tool.
    static std::optional<ToolID> toolOf(const NotificationResponse& response);

    // Becomes the centre's delegate (once).
    void install();
    bool isInstalled() const { return m_installed; }

    void post(ToolID tool, const QString& title, const QString& body, const std::optional<QString>& part1,
              const std::optional<QString>& part2, bool playsSound, const QMap<QString, QString>& extra = {});
    // Asks for permission up front; `done` gets whether it was granted (false on failure).
    void requestAuthorization(std::function<void(bool)> done = {});
    // Removes the pending and delivered notification with this identifier.
    void remove(ToolID tool, const std::optional<QString>& part1 = std::nullopt,
                const std::optional<QString>& part2 = std::nullopt);
    // Registers a click handler for identifiers starting with `prefix`,
    // replacing (and moving to the end) one registered with the same prefix.
    void addHandler(const QString& prefix, Handler run);
    QStringList handlerPrefixes() const;

    // Routes a click.
    void handle(const NotificationResponse& response);

    unsigned willPresent(const NotificationRequest& request) override;
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override;

private:
    void deliver(const NotificationRequest& request);

    NotificationCenter& m_center;
    MainLoop& m_loop;
    bool m_installed = false;
    std::vector<std::pair<QString, Handler>> m_handlers;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
