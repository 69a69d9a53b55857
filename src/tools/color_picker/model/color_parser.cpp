#include "tools/color_picker/model/color_parser.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <variant>

namespace vantrel::ColorParser {
namespace {

// The 148 CSS named colours, every grey spelt both ways.
const char kNamedColors[] =
    "aliceblue:f0f8ff antiquewhite:faebd7 aqua:00ffff aquamarine:7fffd4 azure:f0ffff beige:f5f5dc "
    "bisque:ffe4c4 black:000000 blanchedalmond:ffebcd blue:0000ff blueviolet:8a2be2 brown:a52a2a "
    "burlywood:deb887 cadetblue:5f9ea0 chartreuse:7fff00 chocolate:d2691e coral:ff7f50 "
    "cornflowerblue:6495ed cornsilk:fff8dc crimson:dc143c cyan:00ffff darkblue:00008b darkcyan:008b8b "
    "darkgoldenrod:b8860b darkgray:a9a9a9 darkgreen:006400 darkgrey:a9a9a9 darkkhaki:bdb76b "
    "darkmagenta:8b008b darkolivegreen:556b2f darkorange:ff8c00 darkorchid:9932cc darkred:8b0000 "
    "darksalmon:e9967a darkseagreen:8fbc8f darkslateblue:483d8b darkslategray:2f4f4f darkslategrey:2f4f4f "
    "darkturquoise:00ced1 darkviolet:9400d3 deeppink:ff1493 deepskyblue:00bfff dimgray:696969 "
    "dimgrey:696969 dodgerblue:1e90ff firebrick:b22222 floralwhite:fffaf0 forestgreen:228b22 "
    "fuchsia:ff00ff gainsboro:dcdcdc ghostwhite:f8f8ff gold:ffd700 goldenrod:daa520 gray:808080 "
    "green:008000 greenyellow:adff2f grey:808080 honeydew:f0fff0 hotpink:ff69b4 indianred:cd5c5c "
    "indigo:4b0082 ivory:fffff0 khaki:f0e68c lavender:e6e6fa lavenderblush:fff0f5 lawngreen:7cfc00 "
    "lemonchiffon:fffacd lightblue:add8e6 lightcoral:f08080 lightcyan:e0ffff lightgoldenrodyellow:fafad2 "
    "lightgray:d3d3d3 lightgreen:90ee90 lightgrey:d3d3d3 lightpink:ffb6c1 lightsalmon:ffa07a "
    "lightseagreen:20b2aa lightskyblue:87cefa lightslategray:778899 lightslategrey:778899 "
    "lightsteelblue:b0c4de lightyellow:ffffe0 lime:00ff00 limegreen:32cd32 linen:faf0e6 magenta:ff00ff "
    "maroon:800000 mediumaquamarine:66cdaa mediumblue:0000cd mediumorchid:ba55d3 mediumpurple:9370db "
    "mediumseagreen:3cb371 mediumslateblue:7b68ee mediumspringgreen:00fa9a mediumturquoise:48d1cc "
    "mediumvioletred:c71585 midnightblue:191970 mintcream:f5fffa mistyrose:ffe4e1 moccasin:ffe4b5 "
    "navajowhite:ffdead navy:000080 oldlace:fdf5e6 olive:808000 olivedrab:6b8e23 orange:ffa500 "
    "orangered:ff4500 orchid:da70d6 palegoldenrod:eee8aa palegreen:98fb98 paleturquoise:afeeee "
    "palevioletred:db7093 papayawhip:ffefd5 peachpuff:ffdab9 peru:cd853f pink:ffc0cb plum:dda0dd "
    "powderblue:b0e0e6 purple:800080 rebeccapurple:663399 red:ff0000 rosybrown:bc8f8f royalblue:4169e1 "
    "saddlebrown:8b4513 salmon:fa8072 sandybrown:f4a460 seagreen:2e8b57 seashell:fff5ee sienna:a0522d "
    "silver:c0c0c0 skyblue:87ceeb slateblue:6a5acd slategray:708090 slategrey:708090 snow:fffafa "
    "springgreen:00ff7f steelblue:4682b4 tan:d2b48c teal:008080 thistle:d8bfd8 tomato:ff6347 "
    "turquoise:40e0d0 violet:ee82ee wheat:f5deb3 white:ffffff whitesmoke:f5f5f5 yellow:ffff00 "
    "yellowgreen:9acd32 ";

const QHash<QString, quint32>& namedColors() {
    static const QHash<QString, quint32> table = [] {
        QHash<QString, quint32> t;
        const QStringList pairs = QString::fromLatin1(kNamedColors).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& pair : pairs) {
            const QStringList parts = pair.split(QLatin1Char(':'));
            if (parts.size() != 2)
                continue;
            bool ok = false;
            const quint32 v = parts[1].toUInt(&ok, 16);
            if (ok)
                t.insert(parts[0], v);
        }
        return t;
    }();
    return table;
}

using Outcome = Result<Parsed, ColorParser::Failure>;

vantrel::Failure<ColorParser::Failure> failWith(const QString& message) { return {ColorParser::Failure{message}}; }

enum class ArgKind { number, percent, angle, none };
struct Arg {
    ArgKind kind;
    double value;
};

struct Arguments {
    std::vector<Arg> values;
    std::optional<Arg> alpha;
};

bool isHorizontalSpace(QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029) && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85); }

QString trimHorizontal(const QString& s) {
    int b = 0, e = s.size();
    while (b < e && isHorizontalSpace(s[b]))
        ++b;
    while (e > b && isHorizontalSpace(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// ASCII hex digits and their full-width forms, which pass the digit test but not the base-16 read.
bool isHexDigit(QChar c) {
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || (u >= 0xFF10 && u <= 0xFF19) ||
           (u >= 0xFF21 && u <= 0xFF26) || (u >= 0xFF41 && u <= 0xFF46);
}

bool allHex(const QString& s) {
    for (QChar c : s)
        if (!isHexDigit(c))
            return false;
    return true;
}

std::optional<double> readNumber(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    static const QRegularExpression special(QStringLiteral("^[+-]?(nan|inf|infinity)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return v;
        // Out of range: strtod gives infinity, as the standard conversion does.
        return std::strtod(text.toLatin1().constData(), nullptr);
    }
    const auto m = special.match(text);
    if (m.hasMatch()) {
        const bool negative = text.startsWith(QLatin1Char('-'));
        const double v = m.captured(1).toLower() == QLatin1String("nan") ? std::nan("") : INFINITY;
        return negative ? -v : v;
    }
    return std::nullopt;
}

std::optional<Arg> parseArg(const QString& token) {
    if (token == QLatin1String("none"))
        return Arg{ArgKind::none, 0};
    if (token.endsWith(QLatin1Char('%')))
        if (auto v = readNumber(token.chopped(1)))
            return Arg{ArgKind::percent, *v};
    static const std::pair<const char*, double> units[] = {
        {"deg", 1}, {"grad", 0.9}, {"rad", 57.29577951308232}, {"turn", 360}};
    for (const auto& [unit, factor] : units) {
        const QLatin1String u(unit);
        if (token.endsWith(u))
            if (auto v = readNumber(token.chopped(u.size())))
                return Arg{ArgKind::angle, *v * factor};
    }
    if (auto v = readNumber(token))
        return Arg{ArgKind::number, *v};
    return std::nullopt;
}

Result<Arguments, ColorParser::Failure> parseArguments(const QString& text, int expected) {
    const QStringList pieces = text.split(QLatin1Char('/'));
    if (pieces.size() > 2)
        return failWith(QStringLiteral("A colour has at most one “/” before its alpha."));
    static const QRegularExpression separators(QStringLiteral("[ ,\\t]+"));
    QStringList tokens = pieces[0].split(separators, Qt::SkipEmptyParts);
    std::optional<QString> alphaText;
    if (pieces.size() == 2)
        alphaText = trimHorizontal(pieces[1]);
    else if (tokens.size() == expected + 1)
        alphaText = tokens.takeLast();
    if (tokens.size() != expected)
        return failWith(QStringLiteral("Expected %1 values, found %2. ").arg(expected).arg(tokens.size()) + hint());
    Arguments out;
    for (const QString& token : tokens) {
        auto arg = parseArg(token);
        if (!arg)
            return failWith(QStringLiteral("“") + token + QStringLiteral("” isn't a number."));
        out.values.push_back(*arg);
    }
    if (alphaText) {
        auto arg = parseArg(*alphaText);
        if (!arg)
            return failWith(QStringLiteral("The alpha “") + *alphaText + QStringLiteral("” isn't a number."));
        out.alpha = arg;
    }
    return out;
}

double alphaOf(const std::optional<Arg>& a) {
    if (!a)
        return 1;
    double v = 0;
    switch (a->kind) {
    case ArgKind::number:
    case ArgKind::angle: v = a->value; break;
    case ArgKind::percent: v = a->value / 100; break;
    case ArgKind::none: v = 0; break;
    }
    return clamp01(v);
}

// One component: the value for a plain number, a percentage and an angle.
struct Scale {
    double number;
    double percent;
    double angle;
};

double scaled(const Arg& a, Scale s) {
    switch (a.kind) {
    case ArgKind::number: return a.value * s.number;
    case ArgKind::percent: return a.value * s.percent;
    case ArgKind::angle: return a.value * s.angle;
    case ArgKind::none: return 0;
    }
    return 0;
}

Outcome madeOf(const Triple& c, double alpha) {
    for (double v : c)
        if (!std::isfinite(v))
            return failWith(QStringLiteral("Those values don't make a colour."));
    return Parsed{{RGBSpace::sRGB, clamp01(c[0]), clamp01(c[1]), clamp01(c[2]), alpha}, false};
}

Outcome fromLinearSRGB(const Triple& lin, double alpha) {
    for (double v : lin)
        if (!std::isfinite(v))
            return failWith(QStringLiteral("Those values don't make a colour."));
    return ColorValue::fromLinearSRGB(lin, alpha);
}

constexpr Scale kHue{1, 3.6, 1};

Outcome makeRGB(const Arguments& a) {
    const Scale s{1.0 / 255, 0.01, 1.0 / 255};
    return madeOf({scaled(a.values[0], s), scaled(a.values[1], s), scaled(a.values[2], s)}, alphaOf(a.alpha));
}

Outcome makeHSL(const Arguments& a) {
    const Scale unit{0.01, 0.01, 0.01};
    const double h = scaled(a.values[0], kHue);
    const double s = clamp01(scaled(a.values[1], unit)), l = clamp01(scaled(a.values[2], unit));
    if (!std::isfinite(h) || !std::isfinite(scaled(a.values[1], unit)) || !std::isfinite(scaled(a.values[2], unit)))
        return failWith(QStringLiteral("Those values don't make a colour."));
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    return madeOf(hueChromaToRGB(h, c, l - c / 2), alphaOf(a.alpha));
}

Outcome makeHWB(const Arguments& a) {
    const Scale unit{0.01, 0.01, 0.01};
    const double h = scaled(a.values[0], kHue);
    double w = scaled(a.values[1], unit), b = scaled(a.values[2], unit);
    if (!std::isfinite(h) || !std::isfinite(w) || !std::isfinite(b))
        return failWith(QStringLiteral("Those values don't make a colour."));
    if (w + b >= 1) {
        const double sum = w + b;
        w /= sum;
        b /= sum;
    }
    const Triple pure = hsbToRGB(h, 1, 1);
    return madeOf({w + pure[0] * (1 - w - b), w + pure[1] * (1 - w - b), w + pure[2] * (1 - w - b)}, alphaOf(a.alpha));
}

double clampTo(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

Outcome makeLab(const Arguments& a, bool polar) {
    const double L = clampTo(scaled(a.values[0], {1, 1, 1}), 0, 100);
    double x, y;
    if (polar) {
        const double c = scaled(a.values[1], {1, 1.5, 1});
        const double h = scaled(a.values[2], kHue) * M_PI / 180;
        x = c * std::cos(h);
        y = c * std::sin(h);
    } else {
        x = scaled(a.values[1], {1, 1.25, 1});
        y = scaled(a.values[2], {1, 1.25, 1});
    }
    return fromLinearSRGB(labD50ToLinearSRGB({L, x, y}), alphaOf(a.alpha));
}

Outcome makeOKLab(const Arguments& a, bool polar) {
    const double L = clampTo(scaled(a.values[0], {1, 0.01, 1}), 0, 1);
    double x, y;
    if (polar) {
        double c = scaled(a.values[1], {1, 0.004, 1});
        if (c < 0)
            c = 0;
        const double h = scaled(a.values[2], kHue) * M_PI / 180;
        x = c * std::cos(h);
        y = c * std::sin(h);
    } else {
        x = scaled(a.values[1], {1, 0.004, 1});
        y = scaled(a.values[2], {1, 0.004, 1});
    }
    return fromLinearSRGB(okLabToLinearSRGB({L, x, y}), alphaOf(a.alpha));
}

Outcome parseColorFunction(const QString& argumentText) {
    const QString trimmed = trimHorizontal(argumentText);
    const QStringList pieces = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return failWith(QStringLiteral("color() needs a colour space, such as color(display-p3 1 0 0)."));
    const QString name = pieces[0];
    const auto args = parseArguments(trimmed.mid(trimmed.indexOf(name) + name.size()), 3);
    if (!args)
        return vantrel::Failure<ColorParser::Failure>{args.error()};
    Triple v{};
    for (int i = 0; i < 3; ++i)
        v[i] = scaled(args.value().values[i], {1, 0.01, 1});
    Triple lin;
    if (name == QLatin1String("srgb"))
        lin = srgbToLinear(v);
    else if (name == QLatin1String("srgb-linear"))
        lin = v;
    else if (name == QLatin1String("display-p3"))
        lin = linearP3ToLinearSRGB(srgbToLinear(v));
    else
        return failWith(QStringLiteral("Vantrel reads color() in srgb, srgb-linear and display-p3, not ") + name +
                        QLatin1Char('.'));
    return fromLinearSRGB(lin, alphaOf(args.value().alpha));
}

Outcome parseVec(const QString& argumentText) {
    std::vector<double> numbers;
    for (const QString& piece : argumentText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString t = trimHorizontal(piece);
        t.remove(QLatin1Char('f'));
        if (auto v = readNumber(t))
            numbers.push_back(*v);
    }
    if (numbers.size() != 3 && numbers.size() != 4)
        return failWith(QStringLiteral("vec3 and vec4 need 3 or 4 numbers between 0 and 1."));
    for (double v : numbers)
        if (!std::isfinite(v))
            return failWith(QStringLiteral("Those values don't make a colour."));
    return madeOf({numbers[0], numbers[1], numbers[2]}, numbers.size() == 4 ? clamp01(numbers[3]) : 1);
}

std::optional<double> numberAfterLabel(const QString& text, const QString& label) {
    const int at = text.indexOf(label);
    if (at < 0)
        return std::nullopt;
    int i = at + label.size();
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    int end = i;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.') || text[end] == QLatin1Char('-')))
        ++end;
    const auto v = readNumber(text.mid(i, end - i));
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

Outcome parseInitializerCode(const QString& text) {
    const bool p3 = text.contains(QLatin1String("displayp3"));
    QString redLabel = QStringLiteral("red:");
    if (p3 && text.contains(QLatin1String("displayp3red:")))
        redLabel = QStringLiteral("displayp3red:");
    else if (text.contains(QLatin1String("srgbred:")))
        redLabel = QStringLiteral("srgbred:");
    const auto r = numberAfterLabel(text, redLabel);
    const auto g = numberAfterLabel(text, QStringLiteral("green:"));
    const auto b = numberAfterLabel(text, QStringLiteral("blue:"));
    if (!r || !g || !b)
        return failWith(QStringLiteral("Couldn't read red, green and blue from that code."));
    auto alpha = numberAfterLabel(text, QStringLiteral("opacity:"));
    if (!alpha)
        alpha = numberAfterLabel(text, QStringLiteral("alpha:"));
    Triple lin = srgbToLinear({*r, *g, *b});
    if (p3)
        lin = linearP3ToLinearSRGB(lin);
    return fromLinearSRGB(lin, alpha ? clamp01(*alpha) : 1);
}

Outcome parseHex(const QString& text) {
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    else if (digits.startsWith(QLatin1String("0x")))
        digits = digits.mid(2);
    if (!allHex(digits))
        return failWith(QStringLiteral("HEX colours use only 0–9 and A–F. “") + text +
                        QStringLiteral("” has other characters."));
    const int count = int(digits.size());
    if (count == 3 || count == 4) {
        QString doubled;
        for (QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    } else if (count != 6 && count != 8) {
        return failWith(QStringLiteral("HEX colours have 3, 4, 6 or 8 digits; this one has %1.").arg(count));
    }
    bool ascii = true;
    for (QChar c : digits)
        ascii = ascii && c.unicode() < 128;
    bool ok = false;
    quint64 v = ascii ? digits.toULongLong(&ok, 16) : 0;
    if (!ok)
        return failWith(QStringLiteral("That HEX colour can't be read."));
    double alpha = 1;
    if (digits.size() == 8) {
        alpha = double(v & 0xFF) / 255;
        v >>= 8;
    }
    return Parsed{{RGBSpace::sRGB, double((v >> 16) & 0xFF) / 255, double((v >> 8) & 0xFF) / 255, double(v & 0xFF) / 255,
                   alpha},
                  false};
}

bool isQuoteLike(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`');
}

} // namespace

QString hint() {
    return QStringLiteral("Try #1A68EA, rgb(26 104 234), hsl(217 83% 51%), oklch(55% 0.21 262) or "
                          "color(display-p3 0.2 0.4 0.9).");
}

ParseResult parse(const QString& input) {
    QString cleaned = input.trimmed();
    while (!cleaned.isEmpty() && (isQuoteLike(cleaned.back()) || cleaned.back() == QLatin1Char(';') ||
                                  cleaned.back() == QLatin1Char(',')))
        cleaned.chop(1);
    while (!cleaned.isEmpty() && isQuoteLike(cleaned.front()))
        cleaned.remove(0, 1);
    cleaned = trimHorizontal(cleaned);
    if (cleaned.isEmpty())
        return failWith(QStringLiteral("Type or paste a colour. ") + hint());
    const QString text = cleaned.toLower();

    const bool bareHex = (text.size() == 3 || text.size() == 4 || text.size() == 6 || text.size() == 8) && allHex(text);
    if (text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1String("0x")) || bareHex)
        return parseHex(text);
    if (text == QLatin1String("transparent"))
        return Parsed{{RGBSpace::sRGB, 0, 0, 0, 0}, false};
    const auto& names = namedColors();
    if (auto it = names.find(text); it != names.end()) {
        const quint32 v = *it;
        return Parsed{{RGBSpace::sRGB, double((v >> 16) & 0xFF) / 255, double((v >> 8) & 0xFF) / 255,
                       double(v & 0xFF) / 255, 1},
                      false};
    }
    if (text.contains(QLatin1String("red:")) && text.contains(QLatin1String("green:")) &&
        text.contains(QLatin1String("blue:")))
        return parseInitializerCode(text);
    const int open = text.indexOf(QLatin1Char('('));
    if (open < 0 || !text.endsWith(QLatin1Char(')')))
        return failWith(QStringLiteral("“") + cleaned + QStringLiteral("” isn't a colour Vantrel knows. ") + hint());
    const QString name = trimHorizontal(text.left(open));
    const QString argumentText = text.mid(open + 1, text.size() - open - 2);
    if (name == QLatin1String("color"))
        return parseColorFunction(argumentText);
    if (name == QLatin1String("vec3") || name == QLatin1String("vec4"))
        return parseVec(argumentText);
    static const QStringList readers{QStringLiteral("rgb"),   QStringLiteral("rgba"),  QStringLiteral("hsl"),
                                     QStringLiteral("hsla"),  QStringLiteral("hwb"),   QStringLiteral("lab"),
                                     QStringLiteral("lch"),   QStringLiteral("oklab"), QStringLiteral("oklch")};
    if (!readers.contains(name))
        return failWith(QStringLiteral("Vantrel doesn't read ") + name + QStringLiteral("() colours. ") + hint());
    const auto args = parseArguments(argumentText, 3);
    if (!args)
        return vantrel::Failure<ColorParser::Failure>{args.error()};
    const Arguments& a = args.value();
    if (name.startsWith(QLatin1String("rgb")))
        return makeRGB(a);
    if (name.startsWith(QLatin1String("hsl")))
        return makeHSL(a);
    if (name == QLatin1String("hwb"))
        return makeHWB(a);
    if (name == QLatin1String("lab") || name == QLatin1String("lch"))
        return makeLab(a, name == QLatin1String("lch"));
    return makeOKLab(a, name == QLatin1String("oklch"));
}

} // namespace vantrel::ColorParser
