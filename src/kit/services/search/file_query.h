#pragma once

#include "kit/base/text_folding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <optional>
#include <vector>

namespace vantrel {

// Start (inclusive) and end (exclusive) of a stretch of time.
struct DateInterval {
    QDateTime start;
    QDateTime end;
    bool contains(const QDateTime& date) const { return start <= date && date < end; }
    bool operator==(const DateInterval&) const = default;
};

// The calendar that relative dates are computed in: a time zone and the
// first day of the week.
struct QueryCalendar {
    QTimeZone zone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstDayOfWeek = Qt::Sunday;

    // The user's current calendar (system time zone, locale's first weekday).
    static QueryCalendar current();
};


// The structured reading of a typed phrase such as "pdf invoices from last month".
struct FileQuery {
    enum class Kind { pdf, image, screenshot, video, audio, document, spreadsheet, presentation, archive, installer };
    enum class Place { downloads, desktop, documents, pictures };

    QStringList words;
    std::optional<Kind> kind;
    std::optional<Place> place;
    std::optional<DateInterval> dates;

    bool operator==(const FileQuery&) const = default;

    static FileQuery parse(const QString& text, const QDateTime& now, const QueryCalendar& calendar);

    // Worth searching: a kind, place or dates, or at least two characters of words.
    bool isUsable() const;

    struct DatePhrase {
        DateInterval interval;
        int used = 0;
    };
    // Recognises a date phrase starting at `start`; nothing when there is none.
    static std::optional<DatePhrase> datePhrase(const QStringList& tokens, int start, bool afterConnectingWord,
                                                const QDateTime& now, const QueryCalendar& calendar);
    // A four-character decimal year from 2000 to 2099.
    static std::optional<int> yearValue(const QString& token);

    static const QStringList& connectingWords();
    static const QStringList& monthNames();
    static std::optional<Kind> kindForWord(const QString& word);

    static QString rawValue(Kind kind);
    static QString rawValue(Place place);
    static std::optional<Kind> kindFromRawValue(const QString& raw);
    static std::optional<Place> placeFromRawValue(const QString& raw);
    static const std::vector<Kind>& allKinds();
    static const std::vector<Place>& allPlaces();
};

// One file found for a query, with the reason it matched.
struct FileHit {
    struct Reason {
        enum class Case { pictureText, shows, name, text };
        Case which = Case::name;
        QString value; // the excerpt of pictureText, the label of shows

        static Reason pictureText(QString excerpt) { return {Case::pictureText, std::move(excerpt)}; }
        static Reason shows(QString label) { return {Case::shows, std::move(label)}; }
        static Reason name() { return {Case::name, {}}; }
        static Reason text() { return {Case::text, {}}; }

        // The text shown with a hit; nothing for a name match.
        std::optional<QString> detail() const;
        bool operator==(const Reason&) const = default;
    };

    QUrl url;
    std::optional<QDateTime> date;
    Reason reason;

    bool operator==(const FileHit&) const = default;
};

} // namespace vantrel
