#include "tools/color_picker/model/copy_template.h"

#include <QHashFunctions>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

QUuid fixedID(const char* text) { return *uuidFromText(QString::fromLatin1(text)); }

bool isTrimmable(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Spaces and tabs only: line breaks stay.
QString trimmedSpaces(const QString& s) {
    qsizetype start = 0, end = s.size();
    while (start < end && isTrimmable(s[start]))
        ++start;
    while (end > start && isTrimmable(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

// User-perceived characters: a brace with a combining mark on it is not a brace.
QStringList graphemes(const QString& s) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out << s.mid(start, end - start);
        start = end;
    }
    return out;
}

int byteOf(double c) {
    if (c <= 0)
        return 0;
    return int(std::round(std::min(c, 1.0) * 255));
}

QString twoHex(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); }

} // namespace

const std::vector<CopyTemplate>& CopyTemplate::builtIns() {
    static const std::vector<CopyTemplate> list{
        {fixedID("6B1F4A6E-0001-4C0D-9C3A-5E0A1A0C0001"), "Tailwind Class", "bg-[#{hex}]"},
        {fixedID("6B1F4A6E-0002-4C0D-9C3A-5E0A1A0C0002"), "Android XML", "<color name=\"{name}\">#{argb}</color>"},
        {fixedID("6B1F4A6E-0003-4C0D-9C3A-5E0A1A0C0003"), "Flutter", "Color(0x{argb})"},
        {fixedID("6B1F4A6E-0004-4C0D-9C3A-5E0A1A0C0004"), "CSS Variable", "--{name}: {format:oklch};"},
    };
    return list;
}

std::size_t qHash(const CopyTemplate& t, std::size_t seed) { return qHashMulti(seed, t.id, t.name, t.body); }

nlohmann::ordered_json toJson(const CopyTemplate& t) {
    nlohmann::ordered_json j;
    j["id"] = t.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    j["name"] = t.name.toStdString();
    j["body"] = t.body.toStdString();
    return j;
}

std::optional<CopyTemplate> copyTemplateFromJson(const nlohmann::json& j) {
    if (!j.is_object())
        return std::nullopt;
    for (const char* key : {"id", "name", "body"})
        if (!j.contains(key) || !j[key].is_string())
            return std::nullopt;
    const auto id = uuidFromText(QString::fromStdString(j["id"].get<std::string>()));
    if (!id)
        return std::nullopt;
    return CopyTemplate{*id, QString::fromStdString(j["name"].get<std::string>()),
                        QString::fromStdString(j["body"].get<std::string>())};
}

std::optional<QUuid> uuidFromText(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != QLatin1Char('-') : !std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

const FormatChoice& FormatChoice::defaultChoice() {
    static const FormatChoice choice = builtIn(ColorFormat::hex);
    return choice;
}

QString FormatChoice::code() const {
    if (kind == Kind::builtIn)
        return QStringLiteral("builtin:") + rawValue(format);
    return QStringLiteral("template:") + templateID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<FormatChoice> FormatChoice::fromCode(const QString& code) {
    if (code.startsWith(QLatin1String("builtin:"))) {
        if (const auto f = colorFormatFromRaw(code.mid(8)))
            return builtIn(*f);
    }
    if (code.startsWith(QLatin1String("template:"))) {
        if (const auto id = uuidFromText(code.mid(9)))
            return fromTemplate(*id);
    }
    return std::nullopt;
}

Result<FormatChoice> FormatChoice::decode(const nlohmann::json& j) {
    if (!j.is_string())
        return fail(QStringLiteral("Expected a format string"));
    const QString code = QString::fromStdString(j.get<std::string>());
    if (auto c = fromCode(code))
        return *c;
    return fail(QStringLiteral("Unknown format ") + code);
}

std::size_t qHash(const FormatChoice& c, std::size_t seed) {
    if (c.kind == FormatChoice::Kind::builtIn)
        return qHashMulti(seed, 0, rawValue(c.format));
    return qHashMulti(seed, 1, c.templateID);
}

namespace TemplateEngine {

const std::vector<Placeholder>& placeholders() {
    static const std::vector<Placeholder> list{
        {"hex", "RRGGBB, no #"},
        {"hexa", "RRGGBBAA"},
        {"argb", "AARRGGBB (Android, Flutter)"},
        {"r", QStringLiteral("Red 0\u2013255")},
        {"g", QStringLiteral("Green 0\u2013255")},
        {"b", QStringLiteral("Blue 0\u2013255")},
        {"a", QStringLiteral("Alpha 0\u20131")},
        {"a255", QStringLiteral("Alpha 0\u2013255")},
        {"rf", QStringLiteral("Red 0\u20131 (sRGB)")},
        {"gf", QStringLiteral("Green 0\u20131 (sRGB)")},
        {"bf", QStringLiteral("Blue 0\u20131 (sRGB)")},
        {"p3r", QStringLiteral("Red 0\u20131 (Display P3)")},
        {"p3g", QStringLiteral("Green 0\u20131 (Display P3)")},
        {"p3b", QStringLiteral("Blue 0\u20131 (Display P3)")},
        {"h", "HSL hue, degrees"},
        {"s", "HSL saturation, %"},
        {"l", "HSL lightness, %"},
        {"hsb_s", "HSB saturation, %"},
        {"hsb_b", "HSB brightness, %"},
        {"lab_l", "Lab lightness"},
        {"lab_a", "Lab a"},
        {"lab_b", "Lab b"},
        {"ok_l", QStringLiteral("OKLCH lightness 0\u20131")},
        {"ok_c", "OKLCH chroma"},
        {"ok_h", "OKLCH hue, degrees"},
        {"name", QStringLiteral("Swatch name, or \u201Ccolor\u201D")},
        {"format:hex", "Any built-in format, e.g. {format:oklch}"},
    };
    return list;
}

bool isKnownKey(const QString& key) {
    static const QSet<QString> known = [] {
        QSet<QString> set;
        for (const auto& p : placeholders())
            if (!p.key.startsWith(QLatin1String("format:")))
                set.insert(p.key);
        return set;
    }();
    if (known.contains(key))
        return true;
    return key.startsWith(QLatin1String("format:")) && colorFormatFromRaw(key.mid(7)).has_value();
}

QString expand(const QString& body, const std::function<QString(const QString&)>& resolve,
               const std::function<void(const QString&)>& report) {
    const QStringList chars = graphemes(body);
    const QString open = QStringLiteral("{"), close = QStringLiteral("}");
    QString out;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QString& c = chars[i];
        const bool doubled = i + 1 < chars.size() && chars[i + 1] == c;
        if (c == close) {
            if (!doubled)
                report(QStringLiteral("A \u201C}\u201D has no matching \u201C{\u201D. Use }} for a literal brace."));
            else
                ++i;
            out += close;
        } else if (c == open) {
            if (doubled) {
                ++i;
                out += open;
                continue;
            }
            const qsizetype end = chars.indexOf(close, i + 1);
            if (end < 0) {
                report(QStringLiteral("A \u201C{\u201D is never closed. Use {{ for a literal brace."));
                out += chars.mid(i).join(QString());
                return out;
            }
            const QString key = trimmedSpaces(chars.mid(i + 1, end - i - 1).join(QString()));
            if (key.isEmpty() || key.contains(open))
                report(QStringLiteral("\u201C{") + key + QStringLiteral("}\u201D is empty or has a brace inside."));
            out += resolve(key);
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList validate(const QString& body) {
    if (trimmedSpaces(body).isEmpty())
        return {QStringLiteral("The template is empty.")};
    QStringList messages;
    expand(
        body, [&](const QString& key) { return checkKey(key, messages); },
        [&](const QString& m) { messages << m; });
    return messages;
}

QString checkKey(const QString& key, QStringList& messages) {
    if (!isKnownKey(key))
        messages << QStringLiteral("{") + key + QStringLiteral("} isn't a placeholder Vantrel knows.");
    return {};
}

} // namespace TemplateEngine

QString renderTemplate(const QString& body, const ColorValue& color, const std::optional<QString>& swatchName,
                       const FormatOptions& options) {
    const Triple s = color.rgb(RGBSpace::sRGB).color.components();
    const Triple p3 = color.rgb(RGBSpace::displayP3).color.components();
    const int p = options.precision;
    const int dLow = std::max(p - 2, 0);
    const int dHSL = options.wholeHSL ? 0 : dLow;
    const int dAlpha = std::max(p, 2);
    auto num = [](int decimals, double v) { return formatDecimal(decimals, true, v); };
    QString hex = twoHex(byteOf(s[0])) + twoHex(byteOf(s[1])) + twoHex(byteOf(s[2]));
    QString alphaHex = twoHex(byteOf(color.alpha));
    hex = options.uppercaseHex ? hex.toUpper() : hex.toLower();
    alphaHex = options.uppercaseHex ? alphaHex.toUpper() : alphaHex.toLower();
    const Triple hsl = rgbToHSL(s[0], s[1], s[2]);
    const Triple hsb = rgbToHSB(s[0], s[1], s[2]);
    const Triple lab = linearSRGBToLabD50(color.linearSRGB());
    const Triple lch = color.oklch();

    auto resolve = [&](const QString& key) -> QString {
        if (key == QLatin1String("hex")) return hex;
        if (key == QLatin1String("hexa")) return hex + alphaHex;
        if (key == QLatin1String("argb")) return alphaHex + hex;
        if (key == QLatin1String("r")) return QString::number(byteOf(s[0]));
        if (key == QLatin1String("g")) return QString::number(byteOf(s[1]));
        if (key == QLatin1String("b")) return QString::number(byteOf(s[2]));
        if (key == QLatin1String("a")) return num(dAlpha, color.alpha);
        if (key == QLatin1String("a255")) return QString::number(byteOf(color.alpha));
        if (key == QLatin1String("rf")) return num(p, s[0]);
        if (key == QLatin1String("gf")) return num(p, s[1]);
        if (key == QLatin1String("bf")) return num(p, s[2]);
        if (key == QLatin1String("p3r")) return num(p, p3[0]);
        if (key == QLatin1String("p3g")) return num(p, p3[1]);
        if (key == QLatin1String("p3b")) return num(p, p3[2]);
        if (key == QLatin1String("h")) return num(dHSL, hsl[0]);
        if (key == QLatin1String("s")) return num(dHSL, hsl[1] * 100);
        if (key == QLatin1String("l")) return num(dHSL, hsl[2] * 100);
        if (key == QLatin1String("hsb_s")) return num(dHSL, hsb[1] * 100);
        if (key == QLatin1String("hsb_b")) return num(dHSL, hsb[2] * 100);
        if (key == QLatin1String("lab_l")) return num(dLow, lab[0]);
        if (key == QLatin1String("lab_a")) return num(dLow, lab[1]);
        if (key == QLatin1String("lab_b")) return num(dLow, lab[2]);
        if (key == QLatin1String("ok_l")) return num(p, lch[0]);
        if (key == QLatin1String("ok_c")) return num(p, lch[1]);
        if (key == QLatin1String("ok_h")) return num(dLow, lch[2]);
        if (key == QLatin1String("name"))
            return swatchName && !swatchName->isEmpty() ? *swatchName : QStringLiteral("color");
        if (key.startsWith(QLatin1String("format:")))
            if (const auto f = colorFormatFromRaw(key.mid(7)))
                return formatText(*f, color, options);
        return QStringLiteral("{") + key + QStringLiteral("}");
    };
    return TemplateEngine::expand(body, resolve, [](const QString&) {});
}

} // namespace vantrel
