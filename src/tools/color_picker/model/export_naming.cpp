#include "tools/color_picker/model/export_naming.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace vantrel::ExportNaming {

namespace {

QStringList graphemes(const QString& s) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        out << s.mid(start, finder.position() - start);
        start = finder.position();
    }
    return out;
}

char32_t firstScalar(const QString& g) { return g.toUcs4().value(0); }
bool isSingleScalar(const QString& g) { return g.toUcs4().size() == 1; }

bool isWordCharacter(const QString& g) { return QChar::isLetterOrNumber(firstScalar(g)); }
bool isNumberStart(const QString& s) { return !s.isEmpty() && QChar::isNumber(firstScalar(s)); }

bool isUpper(const QString& g) {
    if (isSingleScalar(g))
        return QChar::isUpper(firstScalar(g));
    return g.toUpper() == g && g.toLower() != g;
}

bool isLower(const QString& g) {
    if (isSingleScalar(g))
        return QChar::isLower(firstScalar(g));
    return g.toLower() == g && g.toUpper() != g;
}

QString firstUpper(const QString& word, bool lowerRest) {
    const QStringList chars = graphemes(word);
    if (chars.isEmpty())
        return word;
    const QString rest = chars.mid(1).join(QString());
    return chars.first().toUpper() + (lowerRest ? rest.toLower() : rest);
}

} // namespace

const QSet<QString>& reservedWords() {
    static const QSet<QString> set{
        "default", "class",  "struct", "enum",   "case",     "func",   "var",      "let",      "static",
        "self",    "true",   "false",  "nil",    "in",       "is",     "as",       "if",       "else",
        "for",     "while",  "return", "import", "protocol", "extension", "init",  "deinit",   "where",
        "switch",  "repeat", "break",  "continue", "operator", "public", "private"};
    return set;
}

QStringList words(const QString& name) {
    QStringList out;
    QString current;
    QString last;
    for (const QString& g : graphemes(name)) {
        if (!isWordCharacter(g)) {
            if (!current.isEmpty())
                out << current;
            current.clear();
            continue;
        }
        if (isUpper(g) && !current.isEmpty() && isLower(last)) {
            out << current;
            current.clear();
        }
        current += g;
        last = g;
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

QString kebab(const QString& name, const QString& fallback) {
    const QStringList w = words(name);
    return w.isEmpty() ? fallback : w.join(QLatin1Char('-')).toLower();
}

QStringList slugs(const QStringList& names) {
    QHash<QString, int> seen;
    QStringList out;
    for (const QString& name : names) {
        QString base = words(name).join(QLatin1Char('-')).toLower();
        if (base.isEmpty())
            base = QStringLiteral("color");
        const int before = seen.value(base, 0);
        seen[base] = before + 1;
        out << (before > 0 ? base + QLatin1Char('-') + QString::number(before + 1) : base);
    }
    return out;
}

QString typeName(const QString& name, const QString& fallback) {
    QString out;
    for (const QString& w : words(name))
        out += firstUpper(w, false);
    if (out.isEmpty())
        out = fallback;
    if (isNumberStart(out))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString memberName(const QString& name, const QString& fallback) {
    const QStringList w = words(name);
    if (w.isEmpty())
        return fallback;
    QString out = w.first().toLower();
    for (qsizetype i = 1; i < w.size(); ++i)
        out += firstUpper(w[i], true);
    if (isNumberStart(out))
        out.prepend(QLatin1Char('_'));
    if (reservedWords().contains(out))
        out = QLatin1Char('`') + out + QLatin1Char('`');
    return out;
}

} // namespace vantrel::ExportNaming
