#pragma once

#include "automation/client/automation_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

// One battery reading as the MCP tools report it (filled from Battery Care's reading).
struct MCPBatteryReading {
    int percent = 0;
    bool isCharging = false;
    bool isPluggedIn = false;
    std::optional<int> minutesRemaining;
    std::optional<double> temperature; // °C
    double drawWatts = 0;              // what the Mac draws
    int healthPercent = 100;
    int cycleCount = 0;
    int designCycles = 0;
    int maxCapacity = 0;    // mAh
    int designCapacity = 0; // mAh
    double voltage = 0;     // V
    int amperage = 0;       // mA, negative while draining
    struct Charger {
        int watts = 0;
        std::optional<QString> name;
    };
    std::optional<Charger> charger;
};

enum class MCPThermalState { nominal, fair, serious, critical, unknown };

// A group of processes and the power they use.
struct MCPEnergyGroup {
    enum class Kind { agent, drain, system, app };
    QString name;
    double watts = 0;
    int processes = 0;
    Kind kind = Kind::app;
};

// `vantrel mcp`: a Model Context Protocol server over standard input and
// output, one JSON-RPC message per line. App requests go over the
// automation socket; battery, thermal and energy readings are taken in this process.
class MCPServer {
public:
    using Result = std::pair<QString, bool>; // text, isError

    // What the server reads of the Mac in its own process. A reading that is
    // not provided is reported as unavailable.
    struct Machine {
        std::function<std::optional<MCPBatteryReading>()> battery; // none: no battery
        std::function<MCPThermalState()> thermalState;
        // Takes about two seconds; groups sorted by watts, highest first.
        std::function<std::vector<MCPEnergyGroup>()> measureEnergy;
        // The same answered later, on the loop the server runs (`serve`), which
        // goes on serving meanwhile; wins over `measureEnergy` when set.
        std::function<void(std::function<void(std::vector<MCPEnergyGroup>)>)> measureEnergyLater;
        // Battery Care's stored agent permissions hold "keep_awake".
        std::function<bool()> keepAwakeAllowed;
    };

    using Send = std::function<AutomationClient::Outcome(const nlohmann::json& request, double timeout)>;
    using Write = std::function<void(const QByteArray& line)>;

    MCPServer(Send send, Machine machine, Write write, bool captureAvailable);

    // Serves the descriptor until it ends; returns the exit status (0).
    int run(int inputFd);
    // The same on an event loop (the application's must exist), so that an
    // answer given later doesn't hold up the next request; when the input ends
    // it waits for the answers still owed.
    int serve(int inputFd);
    // Handles one line (without its terminator).
    void handleLine(const QByteArray& line);

    Result call(const QString& name, const nlohmann::json& arguments);
    Result ask(nlohmann::json request);
    Result openLink(const QString& link, const QString& successText);

    const QString& clientName() const { return m_clientName; }
    QStringList toolNames() const;

    static constexpr qsizetype kMaxLine = 4194303;
    // The client's name and a keep-awake reason are shown to the user; longer ones are cut.
    static constexpr qsizetype kMaxClientName = 200;
    static QString jsonText(const nlohmann::json& value);
    // Percent-encodes a link query value, keeping the query characters but "&", "=", "?" and "/".
    static QString escapeLinkComponent(const QString& text);

    // The `vantrel mcp` entry: standard streams and the real client.
    static int runStandard(const Machine& machine, const Platform& platform);
    // Battery Care's stored agent permissions, read from the app's defaults file.
    static bool keepAwakeAllowedInDefaults(const QString& defaultsPath);

private:
    struct Tool;
    void reply(const nlohmann::json& id, const nlohmann::json& result);
    bool callLater(const QString& name, const std::function<void(const Result&)>& answer);
    Result energyRows(const QString& name, const std::optional<MCPBatteryReading>& battery,
                      const std::vector<MCPEnergyGroup>& groups) const;
    void feed(const char* start, const char* end);
    void finishLine();
    void endInput();
    void write(const nlohmann::json& message);
    const std::vector<Tool>& tools() const;

    Send m_send;
    Machine m_machine;
    Write m_write;
    bool m_captureAvailable;
    QString m_clientName = QStringLiteral("an AI agent");
    mutable std::shared_ptr<std::vector<Tool>> m_tools;
    QByteArray m_line;
    bool m_skipping = false;
    bool m_inputEnded = false;
    int m_pending = 0;
    std::function<void()> m_finished;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
