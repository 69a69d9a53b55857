#pragma once

#include "tools/audio_switcher/engine/core_audio_hardware.h"
#include "tools/audio_switcher/engine/route_types.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vantrel {

class ChangeSignal;
class SerialQueue;

// Which request is the newest per route.
class TicketBook {
public:
    std::int64_t issue(AudioRoute route);
    bool isLatest(std::int64_t ticket, AudioRoute route) const;

private:
    mutable std::mutex m_lock;
    std::map<AudioRoute, std::int64_t> m_latest;
    std::int64_t m_counter = 0;
};

// Switches one default device at a time and confirms it against what the
// hardware reports: 3 s for wired devices, 8 s for wireless ones, looking
// again at every change signal and at least every 0.1 s.
class RouteCoordinator : public std::enable_shared_from_this<RouteCoordinator> {
public:
    using Completion = std::function<void(RouteResult)>;

    // `strand` runs the switches one at a time; the completion is called there.
    static std::shared_ptr<RouteCoordinator> make(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes,
                                                  std::shared_ptr<TicketBook> tickets, SerialQueue& strand);

    void switchDefault(AudioRoute route, const QString& uid, std::int64_t ticket, Completion completion);

    double wiredDeadline = 3.0;
    double wirelessDeadline = 8.0;

private:
    RouteCoordinator(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes, std::shared_ptr<TicketBook> tickets,
                     SerialQueue& strand);
    struct Request;
    void startNext();
    void perform(std::shared_ptr<Request> request);
    void pass(std::shared_ptr<Request> request);
    void finish(const std::shared_ptr<Request>& request, RouteResult result);
    std::optional<AudioObjectID> currentDefault(AudioRoute route) const;

    CoreAudioHardware m_hardware;
    std::shared_ptr<ChangeSignal> m_changes;
    std::shared_ptr<TicketBook> m_tickets;
    SerialQueue& m_strand;
    std::deque<std::shared_ptr<Request>> m_queue; // on the strand
    bool m_busy = false;
};

} // namespace vantrel
