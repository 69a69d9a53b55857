#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vantrel {

// Turns SIGTERM and SIGINT into a call on the main thread, through a
// self-pipe: a signal handler may do almost nothing itself.
class UnixSignals final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~UnixSignals() override;

private:
    void drain();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vantrel
