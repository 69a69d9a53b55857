#include "tools/audio_switcher/engine/route_coordinator.h"

#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr double kSlice = 0.1;
} // namespace

std::int64_t TicketBook::issue(AudioRoute route) {
    std::lock_guard lock(m_lock);
    m_latest[route] = ++m_counter;
    return m_counter;
}

bool TicketBook::isLatest(std::int64_t ticket, AudioRoute route) const {
    std::lock_guard lock(m_lock);
    auto it = m_latest.find(route);
    return it != m_latest.end() && it->second == ticket;
}

struct RouteCoordinator::Request {
    AudioRoute route;
    QString uid;
    std::int64_t ticket;
    Completion completion;
    AudioObjectID target = 0;
    double deadline = 0;
};

RouteCoordinator::RouteCoordinator(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes,
                                   std::shared_ptr<TicketBook> tickets, SerialQueue& strand)
    : m_hardware(hardware), m_changes(std::move(changes)), m_tickets(std::move(tickets)), m_strand(strand) {}

std::shared_ptr<RouteCoordinator> RouteCoordinator::make(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes,
                                                         std::shared_ptr<TicketBook> tickets, SerialQueue& strand) {
    return std::shared_ptr<RouteCoordinator>(
        new RouteCoordinator(hardware, std::move(changes), std::move(tickets), strand));
}

void RouteCoordinator::switchDefault(AudioRoute route, const QString& uid, std::int64_t ticket, Completion completion) {
    auto request = std::make_shared<Request>(Request{route, uid, ticket, std::move(completion)});
    m_strand.async([self = shared_from_this(), request] {
        self->m_queue.push_back(request);
        self->startNext();
    });
}

void RouteCoordinator::startNext() {
    if (m_busy || m_queue.empty()) return;
    m_busy = true;
    auto request = m_queue.front();
    m_queue.pop_front();
    perform(std::move(request));
}

void RouteCoordinator::finish(const std::shared_ptr<Request>& request, RouteResult result) {
    if (request->completion) request->completion(std::move(result));
    m_busy = false;
    startNext();
}

std::optional<AudioObjectID> RouteCoordinator::currentDefault(AudioRoute route) const {
    return m_hardware.uint32Property(audio::systemObject,
                                     {defaultDeviceSelector(route), audio::scopeGlobal, audio::elementMain});
}

void RouteCoordinator::perform(std::shared_ptr<Request> r) {
    using Kind = RouteResult::Kind;
    if (!m_tickets->isLatest(r->ticket, r->route)) return finish(r, RouteResult::of(Kind::superseded));
    auto id = m_hardware.deviceID(r->uid);
    if (!id) return finish(r, RouteResult::of(Kind::unavailable));
    auto info = m_hardware.deviceInfo(*id);
    if (!info || !info->isAlive) return finish(r, RouteResult::of(Kind::unavailable));
    if (!info->canBeDefault(r->route)) return finish(r, RouteResult::of(Kind::unusable));
    if (currentDefault(r->route) == *id) return finish(r, RouteResult::of(Kind::alreadyActive));
    const AudioPropertyAddress address{defaultDeviceSelector(r->route), audio::scopeGlobal, audio::elementMain};
    bool settable = false;
    if (m_hardware.layer().isPropertySettable(audio::systemObject, address, settable) != audio::noError || !settable)
        return finish(r, RouteResult::of(Kind::notSettable));
    const AudioObjectID target = *id;
    const AudioStatus status = m_hardware.layer().setPropertyData(audio::systemObject, address, 4, &target);
    if (status != audio::noError) return finish(r, RouteResult::rejected(status));
    r->target = target;
    r->deadline = m_strand.now() + (isWireless(info->transport) ? wirelessDeadline : wiredDeadline);
    pass(std::move(r));
}

void RouteCoordinator::pass(std::shared_ptr<Request> r) {
    const AudioObjectID current = currentDefault(r->route).value_or(0);
    if (current == r->target) return finish(r, RouteResult::of(RouteResult::Kind::confirmed));
    if (!m_tickets->isLatest(r->ticket, r->route)) return finish(r, RouteResult::of(RouteResult::Kind::superseded));
    std::optional<QString> actual;
    if (current != 0)
        if (auto info = m_hardware.deviceInfo(current)) actual = info->uid;
    bool present = false;
    for (AudioObjectID id : m_hardware.audioObjectIDs(audio::systemObject, audio::devices)) {
        if (id == 0) continue;
        auto uid = m_hardware.stringProperty(audio::deviceUID, id);
        if (uid && !uid->isEmpty() && *uid == r->uid) {
            present = true;
            break;
        }
    }
    if (!present) return finish(r, RouteResult::disconnected(actual));
    const double remaining = r->deadline - m_strand.now();
    if (remaining <= 0) return finish(r, RouteResult::timedOut(actual));
    m_changes->wait(std::min(remaining, kSlice), [weak = weak_from_this(), r, strand = &m_strand] {
        strand->async([weak, r] {
            if (auto self = weak.lock()) self->pass(r);
        });
    });
}

} // namespace vantrel
