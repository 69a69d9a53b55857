#pragma once

#include "kit/catalog/tool_id.h"
#include "automation/links/charge_origin.h"
#include "automation/links/url_command.h"

#include <QPointer>

#include "model/directory/tool_directory.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vantrel {

class LinkConfirmation;
class MainLoop;
class PresenceServer;
class RunningApplications;
class ToolDirectory;
struct LinkText;

// Tool links: vantrel://<tool>/open, /on and /off.
namespace ToolLinks {
// Link host (lower case) -> tool, 36 rows.
const std::map<QString, ToolID>& hostTable();
// The host lower-cased, looked up in the table, else a tool whose raw value
// lower-cased equals it.
std::optional<ToolID> toolForHost(const QString& host);
} // namespace ToolLinks

// Receives vantrel:// links and routes them: tool links, hosts that tools
// registered, then window commands. Links from outside the app can come from
// any program or web page, so one that switches a tool on or posts a
// notification asks the user first. Main thread only.
class URLCommandHandler {
public:
    using Run = std::function<void(const URLCommand& command)>;
    using HostHandler = std::function<void(const QString& link)>;

    URLCommandHandler(MainLoop& loop, LinkConfirmation& confirmation, Run run = {});
    ~URLCommandHandler();
    URLCommandHandler(const URLCommandHandler&) = delete;
    URLCommandHandler& operator=(const URLCommandHandler&) = delete;

    // The directory tool links work on; held weakly, empty until start-up sets it.
    void setDirectory(ToolDirectory* directory);
    ToolDirectory* directory() const { return m_directory.data(); }
    // Carries out window commands (the scrolling windows store, once it exists).
    void setRun(Run run) { m_run = std::move(run); }
    bool hasRun() const { return bool(m_run); }
    // A later registration of the same host replaces the earlier one.
    void setHostHandler(const QString& host, HostHandler handler);
    void removeHostHandler(const QString& host);
    const std::map<QString, HostHandler>& hostHandlers() const { return m_hostHandlers; }
    // Where "Unknown link: …" lines go.
    void setLog(std::function<void(const QString& line)> log) { m_log = std::move(log); }
    void setChargeOrigin(ChargeOriginAccess access) { m_origin = std::move(access); }
    const ChargeOriginAccess& chargeOrigin() const { return m_origin; }
    // Keep Awake is set to keep the Mac running with the lid closed.
    void setKeepsRunningWithLidClosed(std::function<bool()> read) { m_lidClosed = std::move(read); }

    // A link from outside the app. Text that is no URL is ignored; a link no
    // step takes is only logged.
    void handle(const QString& text);

    // The tool-link step: true when the link was a tool link and was taken.
    // `confirmed` links (an agent's, whose consent was decided already) never ask.
    bool handleToolLink(const LinkText& link, bool confirmed);
    // The registered handler for the link's exact host; true when there is one.
    bool handleHostLink(const LinkText& link, bool confirmed);
    // Parses a window link and hands it to `run`; false when it is none or
    // nothing carries window commands out.
    bool runWindowCommand(const QString& link);

    // Hosts of the tools that are offered (neither held back nor unbuilt).
    std::set<QString> toolLinkNames() const;
    // A tool that has a page to open or switch through links.
    bool isOffered(ToolID tool) const;

    // Answers "open-url <link>" requests of the presence socket: the link is
    // handled as one from outside, after the reply.
    void listenOn(PresenceServer& server);

private:
    void log(const QString& line) const;
    void switchTool(ToolID tool, bool on);

    MainLoop& m_loop;
    LinkConfirmation& m_confirmation;
    Run m_run;
    QPointer<ToolDirectory> m_directory;
    std::map<QString, HostHandler> m_hostHandlers;
    std::function<void(const QString&)> m_log;
    ChargeOriginAccess m_origin;
    std::function<bool()> m_lidClosed;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The link the app was started with (the desktop entry passes it as the
// first argument), or none.
std::optional<QString> linkArgument(const QStringList& arguments);

// What became of a link handed to a running copy.
struct LinkForwarding {
    enum class Kind { noCopy, delivered, refused };
    Kind kind = Kind::noCopy;
    QString reason; // why it was refused, for the sender to show
};

// Hands a link to a running copy of the app through its presence socket.
// A copy that runs is never asked to quit for a link: it takes the link or
// the link is refused, and the sender leaves.
LinkForwarding forwardLinkToRunningCopy(const RunningApplications& running, const QString& bundleIdentifier,
                                      const QString& link);

} // namespace vantrel
