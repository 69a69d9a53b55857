#pragma once

// Letting AI agents and scripts reach the app: connecting agent clients,
// the vantrel command, the consent switches and the log of their requests.

#include "kit/base/work_gate.h"
#include "shell/shell_page.h"

#include <map>

namespace vantrel {

class AgentsPage : public ShellPage {
    Q_OBJECT
public:
    explicit AgentsPage(const ShellEnvironment& environment, QWidget* parent = nullptr);

    void connectClient(MCPInstaller::Client client);
    void installCommand();
    std::optional<MCPInstaller::Client> installing() const { return m_installing; }
    const std::map<MCPInstaller::Client, QString>& results() const { return m_results; }

    // The five example commands with their descriptions.
    static const std::vector<std::pair<QString, QString>>& examples();

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* connectBlock();
    QWidget* consentBlock();
    QWidget* terminalBlock();
    QWidget* logBlock();

    std::map<MCPInstaller::Client, QString> m_results;
    std::optional<MCPInstaller::Client> m_installing;
    std::optional<QString> m_commandMessage;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Closed first when the page goes: an install in progress is waited for.
    WorkGate m_gate;
};

} // namespace vantrel
