#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

// How far the app may see the user's calendars.
enum class CalendarAccess { notDetermined, denied, writeOnly, fullAccess };

struct CalendarEvent {
    std::optional<QString> identifier; // none: the store gave none
    std::optional<QString> title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    bool operator==(const CalendarEvent&) const = default;
};

// The user's calendar events. Main thread only.
class CalendarStore {
public:
    virtual ~CalendarStore() = default;
    virtual CalendarAccess eventAccess() const = 0;
    // Asks for full access to events; `done` runs later on the main loop with
    // whether it was granted, or the system's error text.
    virtual void requestFullAccess(std::function<void(bool granted, std::optional<QString> error)> done) = 0;
    // The events overlapping [from, to) in all calendars, in the store's order;
    // empty without full access.
    virtual std::vector<CalendarEvent> events(const QDateTime& from, const QDateTime& to) const = 0;
};

class MainLoop;

// The simulated Mac's calendar, from the scenario's "calendar" section:
//   "access": "full" | "writeOnly" | "denied" | "notDetermined" (default),
//   "requestAnswer": true | false | "<error text>" (default false), which
//   also becomes the access after a request,
//   "events": [{"id", "title", "start", "end" (ISO 8601 with a zone),
//               "startsInMinutes", "minutes" (instead: from the loop's now at
//               construction), "allDay"}].
class SimCalendarStore final : public CalendarStore {
public:
    SimCalendarStore(MainLoop& loop, const nlohmann::json& section);

    CalendarAccess eventAccess() const override { return m_access; }
    void requestFullAccess(std::function<void(bool, std::optional<QString>)> done) override;
    std::vector<CalendarEvent> events(const QDateTime& from, const QDateTime& to) const override;

    // Scripting (tests and scenario runs).
    void setAccess(CalendarAccess access) { m_access = access; }
    // Granted, denied, or failing with an error text.
    void setRequestAnswer(bool granted, std::optional<QString> error = std::nullopt);
    void addEvent(CalendarEvent event) { m_events.push_back(std::move(event)); }
    void clearEvents() { m_events.clear(); }
    int requests() const { return m_requests; }

private:
    MainLoop& m_loop;
    CalendarAccess m_access = CalendarAccess::notDetermined;
    bool m_grants = false;
    std::optional<QString> m_error;
    std::vector<CalendarEvent> m_events;
    int m_requests = 0;
};

} // namespace vantrel
