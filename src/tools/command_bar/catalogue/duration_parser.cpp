#include "tools/command_bar/catalogue/duration_parser.h"

#include "kit/base/text_folding.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace vantrel {

namespace {

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

QString minutesText(qint64 m) {
    return m == 1 ? QStringLiteral("1 minute") : QString::number(m) + QStringLiteral(" minutes");
}

} // namespace

std::optional<double> DurationParser::seconds(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)\\s*([a-z]*)$"));
    const QString folded = trimSpacesAndTabs(foldForSearch(text));
    const auto match = pattern.match(folded);
    if (!match.hasMatch()) return std::nullopt;
    QString number = match.captured(1);
    number.replace(u',', u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !(value > 0)) return std::nullopt;
    const QString unit = match.captured(2);
    static const QStringList minuteUnits{"", "m", "min", "mins", "minute", "minutes"};
    static const QStringList hourUnits{"h", "hr", "hrs", "hour", "hours"};
    static const QStringList secondUnits{"s", "sec", "secs", "second", "seconds"};
    double factor = 0;
    if (minuteUnits.contains(unit)) factor = 60;
    else if (hourUnits.contains(unit)) factor = 3600;
    else if (secondUnits.contains(unit)) factor = 1;
    else return std::nullopt;
    const double result = value * factor;
    if (result > 86400) return std::nullopt;
    return result;
}

std::optional<std::pair<QString, double>> DurationParser::split(const QString& text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = text.split(whitespace, Qt::SkipEmptyParts);
    if (words.size() < 2) return std::nullopt;
    if (words.size() >= 3) {
        if (auto s = seconds(words[words.size() - 2] + u' ' + words.last()))
            return std::make_pair(words.mid(0, words.size() - 2).join(u' '), *s);
    }
    if (auto s = seconds(words.last())) return std::make_pair(words.mid(0, words.size() - 1).join(u' '), *s);
    return std::nullopt;
}

QString DurationParser::label(double seconds) {
    if (seconds < 2) return QStringLiteral("1 second");
    if (seconds < 60) return QString::number(qint64(seconds)) + QStringLiteral(" seconds");
    const qint64 m = qint64(std::round(seconds / 60));
    if (m < 60) return minutesText(m);
    QString text = m < 120 ? QStringLiteral("1 hour") : QString::number(m / 60) + QStringLiteral(" hours");
    if (m % 60 != 0) text += u' ' + minutesText(m % 60);
    return text;
}

} // namespace vantrel
