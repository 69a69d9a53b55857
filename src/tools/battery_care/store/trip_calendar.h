#pragma once

// Finds trips in the user's calendars for smart top-up: timed events of the
// next few hours whose title holds one of the trip words, each answered
// once per run.

#include "platform/calendar/calendar_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>

namespace vantrel {

class TripCalendar {
public:
    // `store` none: no calendar on this machine; nothing is ever found.
    explicit TripCalendar(CalendarStore* store) : m_store(store) {}

    // Asks for full access to events; `done` gets whether it was granted or the system's error.
    void requestAccess(std::function<void(bool granted, std::optional<QString> error)> done);
    bool hasFullAccess() const { return m_store && m_store->eventAccess() == CalendarAccess::fullAccess; }

    // The trip to top up for within `hours` of `now`, remembered so it is
    // answered once; none without full access or without words.
    std::optional<CalendarEvent> nextTrip(std::int64_t hours, const QString& words, const QDateTime& now);

    // The words split at commas, trimmed of spaces and tabs, lowercased, empty ones dropped.
    static QStringList tripWords(const QString& words);
    const std::set<QString>& toppedUpFor() const { return m_toppedUpFor; }

private:
    CalendarStore* m_store;
    std::set<QString> m_toppedUpFor;
};

} // namespace vantrel
