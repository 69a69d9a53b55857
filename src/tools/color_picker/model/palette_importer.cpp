#include "tools/color_picker/model/palette_importer.h"

#include "kit/base/checked_file.h"
#include "platform/core/property_list.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/model/palette_library.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QVariantMap>

#include <cmath>

namespace vantrel {
namespace PaletteImporter {
namespace {

// ICU reads \b and \s by Unicode properties; so must we.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

const QString kNotAColour = QStringLiteral("its value isn't a colour Vantrel can read.");

using Outcome = vantrel::Result<ColorParser::Parsed, QString>;

Outcome parsed(const QString& text) {
    auto r = ColorParser::parse(text);
    if (!r)
        return fail(r.error().message);
    return r.value();
}

ImportedColor imported(const QString& name, const QString& note, const ColorParser::Parsed& p) {
    return {QUuid::createUuid(), name, note, p.color, p.wasMapped};
}

std::optional<QString> stringMember(const OrderedJSON& object, const QString& key) {
    const auto v = object.value(key);
    if (v && v->kind() == OrderedJSON::Kind::string)
        return v->scalarText();
    return std::nullopt;
}

void collectTokens(const OrderedJSON& node, const QStringList& path, const std::optional<QString>& inherited,
                   std::vector<Token>& out, bool isRoot) {
    switch (node.kind()) {
    case OrderedJSON::Kind::object: {
        std::optional<QString> type = stringMember(node, QStringLiteral("$type"));
        if (!type)
            type = stringMember(node, QStringLiteral("type"));
        if (!type)
            type = inherited;
        const auto dollarValue = node.value(QStringLiteral("$value"));
        const auto oldValue = node.value(QStringLiteral("value"));
        const bool oldForm = node.value(QStringLiteral("type")).has_value() && oldValue.has_value();
        if (dollarValue || oldForm) {
            if (type && *type != QLatin1String("color"))
                return;
            QString description = stringMember(node, QStringLiteral("$description"))
                                      .value_or(stringMember(node, QStringLiteral("description")).value_or(QString()));
            out.push_back({path, dollarValue ? *dollarValue : *oldValue, description});
            return;
        }
        for (const auto& [name, member] : node.members()) {
            if (name.startsWith(QLatin1Char('$')))
                continue;
            collectTokens(member, path + QStringList{name}, type, out, false);
        }
        return;
    }
    case OrderedJSON::Kind::string:
        if (!isRoot)
            out.push_back({path, node, QString()});
        return;
    default:
        return;
    }
}

// A W3C component: a number, a numeric string, or "none".
double componentNumber(const OrderedJSON& element) {
    if (element.kind() == OrderedJSON::Kind::number)
        return element.doubleValue().value_or(std::nan(""));
    if (element.kind() == OrderedJSON::Kind::string) {
        if (element.scalarText() == QLatin1String("none"))
            return 0;
        return readCDouble(element.scalarText()).value_or(std::nan(""));
    }
    return std::nan("");
}

// The shortest text that reads back as the same double, always with a fraction or exponent.
QString shortestDecimal(double v) {
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

Outcome hexOr(const OrderedJSON& object, const QString& failure) {
    if (auto hex = stringMember(object, QStringLiteral("hex")))
        return parsed(*hex);
    return fail(failure);
}

Outcome tokenColor(const OrderedJSON& value) {
    if (value.kind() == OrderedJSON::Kind::string) {
        const QString& s = value.scalarText();
        if (s.startsWith(QLatin1Char('{')))
            return fail(QStringLiteral("the alias ") + s + QStringLiteral(" points to nothing."));
        return parsed(s);
    }
    if (value.kind() != OrderedJSON::Kind::object)
        return fail(kNotAColour);
    const auto space = stringMember(value, QStringLiteral("colorSpace"));
    const auto components = value.value(QStringLiteral("components"));
    std::vector<double> numbers;
    if (components && components->kind() == OrderedJSON::Kind::array && components->elements().size() == 3) {
        for (const auto& element : components->elements())
            numbers.push_back(componentNumber(element));
    }
    const bool finite = numbers.size() == 3 && std::all_of(numbers.begin(), numbers.end(), [](double d) { return std::isfinite(d); });
    if (!space || !finite)
        return hexOr(value, kNotAColour);
    double alpha = 1;
    if (auto a = value.value(QStringLiteral("alpha")))
        alpha = a->doubleValue().value_or(1);
    const QString c1 = formatDecimal(8, true, numbers[0]);
    const QString c2 = formatDecimal(8, true, numbers[1]);
    const QString c3 = formatDecimal(8, true, numbers[2]);
    const QString a = shortestDecimal(alpha);
    static const QSet<QString> colorFunction{QStringLiteral("srgb"), QStringLiteral("display-p3"), QStringLiteral("srgb-linear")};
    static const QSet<QString> ownFunction{QStringLiteral("oklch"), QStringLiteral("oklab"), QStringLiteral("lab"),
                                           QStringLiteral("lch"), QStringLiteral("hwb")};
    if (colorFunction.contains(*space))
        return parsed(QStringLiteral("color(") + *space + u' ' + c1 + u' ' + c2 + u' ' + c3 + QStringLiteral(" / ") + a + u')');
    if (ownFunction.contains(*space))
        return parsed(*space + u'(' + c1 + u' ' + c2 + u' ' + c3 + QStringLiteral(" / ") + a + u')');
    if (*space == QLatin1String("hsl"))
        return parsed(QStringLiteral("hsl(") + c1 + u' ' + c2 + QStringLiteral("% ") + c3 + QStringLiteral("% / ") + a + u')');
    return hexOr(value, QStringLiteral("the colour space ") + *space +
                            QStringLiteral(" isn't supported (use srgb, display-p3, oklch, lab or hsl)."));
}

int characterCount(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool isNameTrim(QChar c) {
    static const QString extra = QStringLiteral(" \t:=-,;\"'");
    return c.isSpace() || extra.contains(c);
}

} // namespace

Result read(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        auto document = OrderedJSON::parse(trimmed);
        if (document)
            return designTokens(document.value());
        Result list = colorList(trimmed);
        if (list.colors.empty())
            list.problems.prepend(QStringLiteral("The JSON couldn't be read: ") + document.error().message);
        return list;
    }
    static const QRegularExpression cssVariable(QStringLiteral("--[A-Za-z0-9_-]+\\s*:"), kUnicode);
    if (cssVariable.match(trimmed).hasMatch())
        return cssVariables(trimmed);
    return colorList(trimmed);
}

Result designTokens(const OrderedJSON& document) {
    Result result;
    result.kind = QStringLiteral("Design tokens");
    std::vector<Token> tokens;
    collectTokens(document, {}, std::nullopt, tokens, true);

    bool dropFirst = false;
    if (document.kind() == OrderedJSON::Kind::object) {
        QStringList groups;
        for (const auto& member : document.members())
            if (!member.first.startsWith(QLatin1Char('$')))
                groups << member.first;
        const bool deep = std::all_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.path.size() >= 2; });
        if (groups.size() == 1 && deep) {
            result.name = groups.front();
            dropFirst = true;
        }
    }
    QHash<QString, OrderedJSON> aliases;
    for (const Token& t : tokens) {
        const QString key = t.path.join(QLatin1Char('.'));
        if (!aliases.contains(key))
            aliases.insert(key, t.value);
    }
    if (tokens.empty()) {
        result.problems << QStringLiteral("No colour tokens were found in the JSON.");
        return result;
    }
    for (const Token& t : tokens) {
        const QString name = (dropFirst ? t.path.mid(1) : t.path).join(QLatin1Char(' '));
        OrderedJSON value = t.value;
        for (int hop = 0; hop < 5; ++hop) {
            if (value.kind() != OrderedJSON::Kind::string)
                break;
            const QString& s = value.scalarText();
            if (!s.startsWith(QLatin1Char('{')) || !s.endsWith(QLatin1Char('}')))
                break;
            const auto found = aliases.constFind(s.mid(1, s.size() - 2));
            if (found == aliases.constEnd())
                break;
            value = *found;
        }
        const Outcome colour = tokenColor(value);
        if (colour)
            result.colors.push_back(imported(name, t.description, colour.value()));
        else
            result.problems << (name.isEmpty() ? QStringLiteral("A token") : name) + QStringLiteral(": ") + colour.error();
    }
    return result;
}

Result cssVariables(const QString& text) {
    Result result;
    result.kind = QStringLiteral("CSS variables");
    static const QRegularExpression variable(QStringLiteral("--([A-Za-z0-9_-]+)\\s*:\\s*([^;}\\n]+)"), kUnicode);
    QHash<QString, QString> defined;
    QStringList referenceProblems;
    auto it = variable.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(1);
        QString value = m.captured(2);
        qsizetype from = 0, to = value.size();
        while (from < to && (value.at(from) == u' ' || value.at(from) == u'\t'))
            ++from;
        while (to > from && (value.at(to - 1) == u' ' || value.at(to - 1) == u'\t'))
            --to;
        value = value.mid(from, to - from);
        if (value.startsWith(QLatin1String("var(--"))) {
            const qsizetype close = value.indexOf(u')');
            if (close >= 0) {
                const QString inside = value.mid(6, close - 6);
                const QStringList pieces = inside.split(u',', Qt::SkipEmptyParts);
                const QString referenced = pieces.isEmpty() ? QString() : pieces.front();
                const auto found = defined.constFind(referenced);
                if (found == defined.constEnd()) {
                    result.problems << QStringLiteral("--") + name + QStringLiteral(" refers to --") + referenced +
                                           QStringLiteral(", which isn't defined above it.");
                    continue;
                }
                value = *found;
            }
        }
        defined.insert(name, value);
        const Outcome colour = parsed(value);
        if (!colour)
            continue;
        const QString colourName = QString(name).replace(u'-', u' ');
        auto existing = std::find_if(result.colors.begin(), result.colors.end(),
                                     [&](const ImportedColor& c) { return c.name == colourName; });
        if (existing != result.colors.end()) {
            existing->color = colour.value().color;
            existing->wasMapped = colour.value().wasMapped;
        } else {
            result.colors.push_back(imported(colourName, QString(), colour.value()));
        }
    }
    if (result.colors.empty())
        result.problems << QStringLiteral("No colour variables were found.");
    return result;
}

Result colorList(const QString& text) {
    Result result;
    result.kind = QStringLiteral("Colour list");
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    static const QRegularExpression colour(
        QStringLiteral("#[0-9A-Fa-f]{3,8}\\b|\\b(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\\([^)]*\\)|"
                       "\\b[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?\\b"),
        kUnicode);
    for (const QString& line : text.split(lineBreak)) {
        auto it = colour.globalMatch(line);
        bool first = true;
        while (it.hasNext()) {
            const auto m = it.next();
            const QString matched = m.captured(0);
            const Outcome c = parsed(matched);
            if (!c) {
                result.problems << matched + QStringLiteral(": ") + c.error();
            } else {
                QString name;
                if (first) {
                    QString before = line.left(m.capturedStart(0));
                    qsizetype from = 0, to = before.size();
                    while (from < to && isNameTrim(before.at(from)))
                        ++from;
                    while (to > from && isNameTrim(before.at(to - 1)))
                        --to;
                    before = before.mid(from, to - from);
                    if (characterCount(before) <= 40)
                        name = before;
                }
                result.colors.push_back(imported(name, QString(), c.value()));
            }
            first = false;
        }
    }
    if (result.colors.empty() && result.problems.isEmpty())
        result.problems << QStringLiteral("No colours were found. Paste HEX values, CSS colours, CSS variables or Design Tokens JSON.");
    return result;
}

} // namespace PaletteImporter

namespace ColorListFile {

PaletteImporter::Result read(const QString& path) {
    PaletteImporter::Result result;
    result.name = QFileInfo(path).completeBaseName();
    result.kind = QStringLiteral("Apple Color List");
    const auto bytes = readOutsideFile(path, kMaxFileSize, FollowLinks::yes);
    const auto tree = bytes ? plist::parse(bytes.value()) : std::nullopt;
    const QVariantMap root = tree ? tree->toMap() : QVariantMap();
    if (!tree || tree->typeId() != QMetaType::QVariantMap || root.value(QStringLiteral("colors")).typeId() != QMetaType::QVariantList) {
        result.problems << QStringLiteral("That file isn't a colour list Vantrel can read.");
        return result;
    }
    for (const QVariant& item : root.value(QStringLiteral("colors")).toList()) {
        const QVariantMap entry = item.toMap();
        const QString key = entry.value(QStringLiteral("key")).toString();
        if (!entry.contains(QStringLiteral("space")) && !entry.contains(QStringLiteral("components")))
            continue; // a key without a colour
        PlatformColor platform;
        platform.spaceName = entry.value(QStringLiteral("space")).toString();
        for (const QVariant& c : entry.value(QStringLiteral("components")).toList())
            platform.components.push_back(c.toDouble());
        platform.alpha = entry.value(QStringLiteral("alpha"), 1.0).toDouble();
        const bool finite = std::all_of(platform.components.begin(), platform.components.end(),
                                        [](double d) { return std::isfinite(d); }) && std::isfinite(platform.alpha);
        const auto colour = finite ? ColorValue::fromCGColor(platform, kFitTolerance) : std::nullopt;
        if (!colour) {
            result.problems << key + QStringLiteral(": this colour couldn't be read.");
            continue;
        }
        result.colors.push_back({QUuid::createUuid(), key, QString(), colour->color, colour->wasMapped});
    }
    if (result.colors.empty() && result.problems.isEmpty())
        result.problems << QStringLiteral("The colour list is empty.");
    return result;
}

Status<Failure> write(const Palette& palette, const QString& path) {
    QVariantList colours;
    QSet<QString> used;
    for (const Swatch& swatch : palette.swatches) {
        const QString base = swatch.name.isEmpty() ? QStringLiteral("Colour") : swatch.name;
        QString key = base;
        for (int n = 2; used.contains(key); ++n)
            key = base + u' ' + QString::number(n);
        used.insert(key);
        QVariantMap entry;
        entry.insert(QStringLiteral("key"), key);
        entry.insert(QStringLiteral("space"), swatch.color.space == RGBSpace::displayP3 ? QStringLiteral("displayP3")
                                                                                          : QStringLiteral("sRGB"));
        entry.insert(QStringLiteral("components"), QVariantList{swatch.color.red, swatch.color.green, swatch.color.blue});
        entry.insert(QStringLiteral("alpha"), swatch.color.alpha);
        colours << entry;
    }
    QVariantMap root;
    root.insert(QStringLiteral("name"), palette.name);
    root.insert(QStringLiteral("colors"), colours);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(plist::toXml(root)) < 0 || !file.commit())
        return fail(Failure{QStringLiteral("The colour list couldn't be saved: ") + file.errorString()});
    return done();
}

} // namespace ColorListFile
} // namespace vantrel
