#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class Clock;
struct Platform;

// The command's side of the automation socket: one blocking exchange per
// call, starting the app when it doesn't answer.
class AutomationClient {
public:
    enum class Kind { answered, unreachable, noAnswer };

    // Outcome of one exchange; `reply()` holds the reply object when answered.
    class Outcome {
    public:
        Outcome(Kind kind = Kind::noAnswer);
        static Outcome answered(const nlohmann::json& reply);
        Kind kind() const { return m_kind; }
        const nlohmann::json& reply() const;

    private:
        Kind m_kind;
        std::shared_ptr<const nlohmann::json> m_reply;
    };

    struct Options {
        QString socketPath;
        // Starts the app hidden; returns once the start has been handed on.
        std::function<void()> launchApp;
        const Clock* clock = nullptr;            // default: the system clock
        std::function<void(double)> sleep;      // default: the thread sleeps
        double launchWait = 8.0;
        double retryInterval = 0.25;
    };

    explicit AutomationClient(Options options);

    // Sends one request and waits for its reply; `timeout` bounds each wait
    // for data (whole seconds).
    Outcome send(const nlohmann::json& request, double timeout) const;

    // What the `vantrel` command uses: the app's socket from the user's
    // folders, and a start of the app that never runs a second copy. Reads
    // the platform's places and running copies now; keeps no reference.
    static Options defaultOptions(const Platform& platform);

private:
    std::optional<int> connectOnce() const;
    Options m_options;
};

} // namespace vantrel
