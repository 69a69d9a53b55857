#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace vantrel {

enum class AlertStyle { informational, warning, critical };

struct AlertRequest {
    AlertStyle style = AlertStyle::warning; // the Mac's default alert style
    QString messageText;
    QString informativeText;
    QStringList buttons; // first is the default; none means one "OK"
};

// Modal alerts. runModal() blocks until the user answers and returns the
// index of the button chosen (0 for the first).
class Alerts {
public:
    virtual ~Alerts() = default;
    virtual int runModal(const AlertRequest& request) = 0;
};

// Answers from a queue (the first button once the queue is empty) and keeps
// every alert shown. With `echo`, prints each one to standard error as
// "alert: <message text> | <informative text>".
class ScriptedAlerts final : public Alerts {
public:
    explicit ScriptedAlerts(bool echo = false) : m_echo(echo) {}

    int runModal(const AlertRequest& request) override;

    void enqueueAnswer(int buttonIndex) { m_answers.push_back(buttonIndex); }
    const std::vector<AlertRequest>& shown() const { return m_shown; }

private:
    bool m_echo;
    std::deque<int> m_answers;
    std::vector<AlertRequest> m_shown;
};

// The buttons an alert really shows.
QStringList alertButtons(const AlertRequest& request);

// The app's alerts: scripted (first button, echoed to standard error) when
// VANTREL_SCRIPTED_ALERTS is set, otherwise real dialogs.
std::unique_ptr<Alerts> makeAlerts();

} // namespace vantrel
