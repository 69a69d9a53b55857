#include "tools/battery_care/store/trip_calendar.h"

#include "kit/base/clock.h"

#include <algorithm>

namespace vantrel {

namespace {

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// An event the store gives no identifier is known by its title and start,
// so that it too is answered only once.
QString rememberedKey(const CalendarEvent& e) {
    if (e.identifier) return *e.identifier;
    return QStringLiteral("untitled:") + QString::number(toReferenceSeconds(e.start), 'f', 0) + QLatin1Char(':') +
           e.title.value_or(QString());
}

} // namespace

void TripCalendar::requestAccess(std::function<void(bool, std::optional<QString>)> done) {
    if (!m_store) {
        if (done) done(false, std::nullopt);
        return;
    }
    m_store->requestFullAccess(std::move(done));
}

QStringList TripCalendar::tripWords(const QString& words) {
    QStringList out;
    for (const QString& piece : words.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString word = trimSpacesAndTabs(piece).toLower();
        if (!word.isEmpty()) out << word;
    }
    return out;
}

std::optional<CalendarEvent> TripCalendar::nextTrip(std::int64_t hours, const QString& words, const QDateTime& now) {
    if (!hasFullAccess()) return std::nullopt;
    const QStringList list = tripWords(words);
    if (list.isEmpty()) return std::nullopt;
    const std::int64_t span = std::clamp<std::int64_t>(hours, 0, 24 * 366);
    for (const CalendarEvent& event : m_store->events(now, now.addSecs(span * 3600))) {
        if (event.isAllDay) continue;
        const QString title = event.title.value_or(QString()).toLower();
        const bool matches = std::any_of(list.begin(), list.end(), [&](const QString& w) { return title.contains(w); });
        if (!matches) continue;
        const QString key = rememberedKey(event);
        if (m_toppedUpFor.contains(key)) continue;
        m_toppedUpFor.insert(key);
        return event;
    }
    return std::nullopt;
}

} // namespace vantrel
