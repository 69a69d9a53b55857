#include "kit/base/relative_date.h"

#include <QDateTime>
#include <QLocale>
#include <memory>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace vantrel {

namespace {

struct Offset {
    double value = 0; // negative in the past
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// The largest calendar unit between the two dates that isn't zero, counted
// in local time so months and days have their calendar lengths.
Offset largestUnit(const QDateTime& date, const QDateTime& now) {
    const bool past = date <= now;
    const QDateTime from = (past ? date : now).toLocalTime();
    const QDateTime to = (past ? now : date).toLocalTime();
    const double sign = past ? -1 : 1;

    int months = (to.date().year() - from.date().year()) * 12 + (to.date().month() - from.date().month());
    while (months > 0 && from.addMonths(months) > to) --months;
    if (months >= 12) return {sign * (months / 12), UDAT_REL_UNIT_YEAR};
    if (months > 0) return {sign * months, UDAT_REL_UNIT_MONTH};

    qint64 days = from.daysTo(to);
    while (days > 0 && from.addDays(days) > to) --days;
    if (days >= 7) return {sign * double(days / 7), UDAT_REL_UNIT_WEEK};
    if (days > 0) return {sign * double(days), UDAT_REL_UNIT_DAY};

    const qint64 seconds = from.addDays(days).secsTo(to);
    if (seconds >= 3600) return {sign * double(seconds / 3600), UDAT_REL_UNIT_HOUR};
    if (seconds >= 60) return {sign * double(seconds / 60), UDAT_REL_UNIT_MINUTE};
    return {sign * double(seconds), UDAT_REL_UNIT_SECOND};
}

// One formatter per thread and language; building one loads ICU's data.
icu::RelativeDateTimeFormatter* formatterFor(const QLocale& locale) {
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    thread_local QString formatterLocale;
    // The C locale names no language; ICU's root would write "-3 h".
    const QByteArray tag =
        locale.language() == QLocale::C ? QByteArrayLiteral("en-US") : locale.bcp47Name().toLatin1();
    if (formatter && formatterLocale == QLatin1String(tag)) return formatter.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(tag.constData(), status);
    if (U_FAILURE(status)) return nullptr;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_LONG,
                                                                  UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return nullptr;
    formatter = std::move(made);
    formatterLocale = QString::fromLatin1(tag);
    return formatter.get();
}

} // namespace

QString relativeDateText(const QDateTime& date, const QDateTime& now) { return relativeDateText(date, now, QLocale()); }

QString relativeDateText(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    const Offset offset = largestUnit(date, now);
    icu::RelativeDateTimeFormatter* formatter = formatterFor(locale);
    if (!formatter) return locale.toString(date, QLocale::ShortFormat);
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter->format(offset.value, offset.unit, text, status);
    if (U_FAILURE(status)) return locale.toString(date, QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace vantrel
