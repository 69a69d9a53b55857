#include "kit/base/safe_name.h"

#include <QTextBoundaryFinder>

namespace vantrel {

namespace {
bool isSafeCharacter(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '-';
}
} // namespace

QString safeName(const QString& text) {
    QString result;
    result.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end <= start) end = text.size();
        result += (end - start == 1 && isSafeCharacter(text.at(start))) ? text.at(start) : QLatin1Char('-');
        start = end;
    }
    const bool onlyDots = std::all_of(result.cbegin(), result.cend(), [](QChar c) { return c == QLatin1Char('.'); });
    return onlyDots ? QStringLiteral("no bundle ID") : result;
}

} // namespace vantrel
