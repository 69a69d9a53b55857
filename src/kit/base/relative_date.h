#pragma once

#include <QString>

class QDateTime;
class QLocale;

namespace vantrel {

// `date` relative to `now` as the user's language writes it, with named
// presentation and wide units: "yesterday", "3 hours ago", "in 2 days",
// "last week", "now". The largest calendar unit that isn't zero is used.
QString relativeDateText(const QDateTime& date, const QDateTime& now);
QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale);

} // namespace vantrel
