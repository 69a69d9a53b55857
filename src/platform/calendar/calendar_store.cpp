#include "platform/calendar/calendar_store.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

using Json = nlohmann::json;

std::optional<QString> text(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? std::optional<QString>(QString::fromStdString(it->get<std::string>()))
                                            : std::nullopt;
}

std::optional<double> number(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
}

QDateTime isoDate(const Json& o, const char* key) {
    const std::optional<QString> t = text(o, key);
    return t ? QDateTime::fromString(*t, Qt::ISODate) : QDateTime();
}

} // namespace

SimCalendarStore::SimCalendarStore(MainLoop& loop, const nlohmann::json& section) : m_loop(loop) {
    if (!section.is_object()) return;
    const QString access = text(section, "access").value_or(QString());
    if (access == u"full") m_access = CalendarAccess::fullAccess;
    else if (access == u"writeOnly") m_access = CalendarAccess::writeOnly;
    else if (access == u"denied") m_access = CalendarAccess::denied;
    if (const auto it = section.find("requestAnswer"); it != section.end()) {
        if (it->is_boolean()) m_grants = it->get<bool>();
        else if (it->is_string()) m_error = QString::fromStdString(it->get<std::string>());
    }
    const auto list = section.find("events");
    if (list == section.end() || !list->is_array()) return;
    const QDateTime now = loop.clock().now();
    for (const Json& e : *list) {
        if (!e.is_object()) continue;
        CalendarEvent event;
        event.identifier = text(e, "id");
        event.title = text(e, "title");
        if (const auto in = number(e, "startsInMinutes")) {
            event.start = now.addSecs(qint64(*in * 60));
            event.end = event.start.addSecs(qint64(number(e, "minutes").value_or(60) * 60));
        } else {
            event.start = isoDate(e, "start");
            event.end = isoDate(e, "end");
            if (!event.end.isValid()) event.end = event.start.addSecs(3600);
        }
        if (const auto it = e.find("allDay"); it != e.end() && it->is_boolean()) event.isAllDay = it->get<bool>();
        if (event.start.isValid()) m_events.push_back(std::move(event));
    }
}

void SimCalendarStore::setRequestAnswer(bool granted, std::optional<QString> error) {
    m_grants = granted;
    m_error = std::move(error);
}

void SimCalendarStore::requestFullAccess(std::function<void(bool, std::optional<QString>)> done) {
    ++m_requests;
    const bool granted = m_grants && !m_error;
    if (!m_error) m_access = granted ? CalendarAccess::fullAccess : CalendarAccess::denied;
    m_loop.post([done = std::move(done), granted, error = m_error] {
        if (done) done(granted, error);
    });
}

std::vector<CalendarEvent> SimCalendarStore::events(const QDateTime& from, const QDateTime& to) const {
    std::vector<CalendarEvent> out;
    if (m_access != CalendarAccess::fullAccess) return out;
    for (const CalendarEvent& e : m_events)
        if (e.start < to && e.end > from) out.push_back(e);
    return out;
}

} // namespace vantrel
