#include "kit/services/search/file_query.h"

#include "kit/base/text_folding.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTextBoundaryFinder>

namespace vantrel {

QueryCalendar QueryCalendar::current() {
    QueryCalendar calendar;
    calendar.zone = QTimeZone::systemTimeZone();
    calendar.firstDayOfWeek = QLocale().firstDayOfWeek();
    return calendar;
}

namespace {

QStringList tokenize(const QString& folded) {
    QStringList tokens;
    QString current;
    const QList<uint> codePoints = folded.toUcs4();
    for (uint cp : codePoints) {
        if (QChar::isLetterOrNumber(char32_t(cp))) {
            current.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty()) tokens.append(current);
    return tokens;
}

const QHash<QString, FileQuery::Kind>& kindTable() {
    using K = FileQuery::Kind;
    static const QHash<QString, K> table = [] {
        QHash<QString, K> t;
        auto add = [&t](K kind, std::initializer_list<const char*> words) {
            for (const char* w : words) t.insert(QString::fromLatin1(w), kind);
        };
        add(K::pdf, {"pdf", "pdfs"});
        add(K::image, {"image", "images", "photo", "photos", "picture", "pictures", "pic", "pics"});
        add(K::screenshot, {"screenshot", "screenshots"});
        add(K::video, {"video", "videos", "movie", "movies"});
        add(K::audio, {"audio", "song", "songs", "music"});
        add(K::document, {"doc", "docs", "document", "documents"});
        add(K::spreadsheet, {"sheet", "sheets", "spreadsheet", "spreadsheets", "excel"});
        add(K::presentation, {"slides", "presentation", "presentations", "keynote", "powerpoint"});
        add(K::archive, {"zip", "zips", "archive", "archives"});
        add(K::installer, {"dmg", "dmgs", "installer", "installers"});
        return t;
    }();
    return table;
}

const QSet<QString>& connectingSet() {
    static const QSet<QString> set(FileQuery::connectingWords().begin(), FileQuery::connectingWords().end());
    return set;
}

QDateTime startOf(const QDate& date, const QueryCalendar& calendar) { return date.startOfDay(calendar.zone); }

std::optional<DateInterval> dayInterval(const QDate& day, const QueryCalendar& calendar) {
    if (!day.isValid()) return std::nullopt;
    DateInterval interval{startOf(day, calendar), startOf(day.addDays(1), calendar)};
    if (!interval.start.isValid() || !interval.end.isValid()) return std::nullopt;
    return interval;
}

std::optional<DateInterval> monthInterval(int year, int month, const QueryCalendar& calendar) {
    const QDate first(year, month, 1);
    if (!first.isValid()) return std::nullopt;
    DateInterval interval{startOf(first, calendar), startOf(first.addMonths(1), calendar)};
    if (!interval.start.isValid() || !interval.end.isValid()) return std::nullopt;
    return interval;
}

std::optional<DateInterval> yearInterval(int year, const QueryCalendar& calendar) {
    const QDate first(year, 1, 1);
    if (!first.isValid()) return std::nullopt;
    DateInterval interval{startOf(first, calendar), startOf(first.addYears(1), calendar)};
    if (!interval.start.isValid() || !interval.end.isValid()) return std::nullopt;
    return interval;
}

std::optional<DateInterval> weekInterval(const QDate& day, const QueryCalendar& calendar) {
    if (!day.isValid()) return std::nullopt;
    const int back = (day.dayOfWeek() - int(calendar.firstDayOfWeek) + 7) % 7;
    const QDate first = day.addDays(-back);
    DateInterval interval{startOf(first, calendar), startOf(first.addDays(7), calendar)};
    if (!interval.start.isValid() || !interval.end.isValid()) return std::nullopt;
    return interval;
}

int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

} // namespace

const QStringList& FileQuery::connectingWords() {
    static const QStringList words{"in", "from", "on", "since", "of"};
    return words;
}

const QStringList& FileQuery::monthNames() {
    static const QStringList names{"january", "february", "march",     "april",   "may",      "june",
                                   "july",    "august",   "september", "october", "november", "december"};
    return names;
}

std::optional<FileQuery::Kind> FileQuery::kindForWord(const QString& word) {
    const auto& table = kindTable();
    auto it = table.constFind(word);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

const std::vector<FileQuery::Kind>& FileQuery::allKinds() {
    static const std::vector<Kind> kinds{Kind::pdf,         Kind::image,        Kind::screenshot, Kind::video,
                                         Kind::audio,       Kind::document,     Kind::spreadsheet,
                                         Kind::presentation, Kind::archive,     Kind::installer};
    return kinds;
}

const std::vector<FileQuery::Place>& FileQuery::allPlaces() {
    static const std::vector<Place> places{Place::downloads, Place::desktop, Place::documents, Place::pictures};
    return places;
}

QString FileQuery::rawValue(Kind kind) {
    switch (kind) {
    case Kind::pdf: return QStringLiteral("pdf");
    case Kind::image: return QStringLiteral("image");
    case Kind::screenshot: return QStringLiteral("screenshot");
    case Kind::video: return QStringLiteral("video");
    case Kind::audio: return QStringLiteral("audio");
    case Kind::document: return QStringLiteral("document");
    case Kind::spreadsheet: return QStringLiteral("spreadsheet");
    case Kind::presentation: return QStringLiteral("presentation");
    case Kind::archive: return QStringLiteral("archive");
    case Kind::installer: return QStringLiteral("installer");
    }
    return {};
}

QString FileQuery::rawValue(Place place) {
    switch (place) {
    case Place::downloads: return QStringLiteral("downloads");
    case Place::desktop: return QStringLiteral("desktop");
    case Place::documents: return QStringLiteral("documents");
    case Place::pictures: return QStringLiteral("pictures");
    }
    return {};
}

std::optional<FileQuery::Kind> FileQuery::kindFromRawValue(const QString& raw) {
    for (Kind k : allKinds())
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

std::optional<FileQuery::Place> FileQuery::placeFromRawValue(const QString& raw) {
    for (Place p : allPlaces())
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

std::optional<int> FileQuery::yearValue(const QString& token) {
    if (token.size() != 4) return std::nullopt;
    int value = 0;
    for (QChar c : token) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 2000 || value > 2099) return std::nullopt;
    return value;
}

std::optional<FileQuery::DatePhrase> FileQuery::datePhrase(const QStringList& tokens, int start,
                                                           bool afterConnectingWord, const QDateTime& now,
                                                           const QueryCalendar& calendar) {
    if (start < 0 || start >= tokens.size()) return std::nullopt;
    const QString& t = tokens[start];
    const std::optional<QString> m = start + 1 < tokens.size() ? std::optional<QString>(tokens[start + 1]) : std::nullopt;
    const QDateTime local = now.toTimeZone(calendar.zone);
    const QDate today = local.date();

    auto phrase = [](std::optional<DateInterval> interval, int used) -> std::optional<DatePhrase> {
        if (!interval) return std::nullopt;
        return DatePhrase{*interval, used};
    };

    if (t == QLatin1String("today")) return phrase(dayInterval(today, calendar), 1);
    if (t == QLatin1String("yesterday")) return phrase(dayInterval(today.addDays(-1), calendar), 1);
    if (t == QLatin1String("this") || t == QLatin1String("last")) {
        if (!m) return std::nullopt;
        const int shift = t == QLatin1String("last") ? 1 : 0;
        if (*m == QLatin1String("week")) return phrase(weekInterval(today.addDays(-7 * shift), calendar), 2);
        if (*m == QLatin1String("month")) {
            const QDate d = today.addMonths(-shift);
            return phrase(monthInterval(d.year(), d.month(), calendar), 2);
        }
        if (*m == QLatin1String("year")) return phrase(yearInterval(today.year() - shift, calendar), 2);
        return std::nullopt;
    }
    const int monthIndex = int(monthNames().indexOf(t));
    if (monthIndex >= 0) {
        const int month = monthIndex + 1;
        if (m) {
            if (auto year = yearValue(*m)) return phrase(monthInterval(*year, month, calendar), 2);
        }
        const int currentYear = today.isValid() ? today.year() : 2000;
        const int currentMonth = today.isValid() ? today.month() : 1;
        const int year = month > currentMonth ? currentYear - 1 : currentYear;
        return phrase(monthInterval(year, month, calendar), 1);
    }
    if (afterConnectingWord) {
        if (auto year = yearValue(t)) return phrase(yearInterval(*year, calendar), 1);
    }
    return std::nullopt;
}

FileQuery FileQuery::parse(const QString& text, const QDateTime& now, const QueryCalendar& calendar) {
    const QStringList tokens = tokenize(foldForSearch(text));
    FileQuery query;
    const int n = int(tokens.size());
    int i = 0;
    while (i < n) {
        const QString& token = tokens[i];
        if (connectingSet().contains(token) && i + 1 < n) {
            if (!query.place) {
                if (auto place = placeFromRawValue(tokens[i + 1])) {
                    query.place = place;
                    i += 2;
                    continue;
                }
            }
            if (!query.dates) {
                if (auto phrase = datePhrase(tokens, i + 1, true, now, calendar)) {
                    query.dates = phrase->interval;
                    i += phrase->used + 1;
                    continue;
                }
            }
        }
        if (!query.dates) {
            if (auto phrase = datePhrase(tokens, i, false, now, calendar)) {
                query.dates = phrase->interval;
                i += phrase->used;
                continue;
            }
        }
        if (!query.kind) {
            if (auto kind = kindForWord(token)) {
                query.kind = kind;
                ++i;
                continue;
            }
        }
        if (!query.words.contains(token)) query.words.append(token);
        ++i;
    }
    return query;
}

bool FileQuery::isUsable() const {
    if (kind || place || dates) return true;
    return graphemeCount(words.join(QString())) >= 2;
}

std::optional<QString> FileHit::Reason::detail() const {
    switch (which) {
    case Case::pictureText:
        if (value.isEmpty()) return QStringLiteral("Text in the picture");
        return QStringLiteral("In the picture: \u201C") + value + QStringLiteral("\u201D");
    case Case::shows: return QStringLiteral("Shows: ") + value;
    case Case::name: return std::nullopt;
    case Case::text: return QStringLiteral("Text inside");
    }
    return std::nullopt;
}

} // namespace vantrel
