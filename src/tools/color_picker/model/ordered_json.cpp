#include "tools/color_picker/model/ordered_json.h"

#include <QHash>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace vantrel {

namespace {

const QString& emptyString() {
    static const QString s;
    return s;
}

QString fromScalar(char32_t c) { return QString::fromUcs4(&c, 1); }

bool isSpace(char32_t c) { return c == U' ' || c == U'\n' || c == U'\r' || c == U'\t'; }

// Decimal float as the C reader takes it: sign, digits around an optional point, optional exponent.
bool isDecimalNumber(const std::u32string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == U'+' || s[i] == U'-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= U'0' && s[i] <= U'9')
        ++i, ++digits;
    if (i < s.size() && s[i] == U'.') {
        ++i;
        while (i < s.size() && s[i] >= U'0' && s[i] <= U'9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == U'e' || s[i] == U'E')) {
        ++i;
        if (i < s.size() && (s[i] == U'+' || s[i] == U'-'))
            ++i;
        std::size_t exp = 0;
        while (i < s.size() && s[i] >= U'0' && s[i] <= U'9')
            ++i, ++exp;
        if (exp == 0)
            return false;
    }
    return i == s.size();
}

class Reader {
public:
    explicit Reader(const QString& text) {
        const auto ucs = text.toUcs4();
        m_s.assign(ucs.begin(), ucs.end());
    }

    Result<OrderedJSON, OrderedJSON::ParseError> document() {
        auto v = readValue(0);
        if (!v)
            return v;
        skipSpace();
        if (m_pos < m_s.size())
            return err("Extra text after the JSON ends.");
        return v;
    }

private:
    using R = Result<OrderedJSON, OrderedJSON::ParseError>;
    static Failure<OrderedJSON::ParseError> err(const QString& m) { return fail(OrderedJSON::ParseError{m}); }

    bool atEnd() const { return m_pos >= m_s.size(); }
    void skipSpace() {
        while (!atEnd() && isSpace(m_s[m_pos]))
            ++m_pos;
    }

    R readValue(int depth) {
        skipSpace();
        if (atEnd())
            return err("The JSON ends too early.");
        switch (m_s[m_pos]) {
        case U'"': {
            auto s = readString();
            if (!s)
                return fail(s.error());
            return OrderedJSON::string(s.value());
        }
        case U'[':
            return readArray(depth + 1);
        case U'{':
            return readObject(depth + 1);
        case U't':
            return expectLiteral(U"true", OrderedJSON::boolean(true));
        case U'f':
            return expectLiteral(U"false", OrderedJSON::boolean(false));
        case U'n':
            return expectLiteral(U"null", OrderedJSON::null());
        default:
            return readNumber();
        }
    }

    R expectLiteral(std::u32string_view literal, OrderedJSON value) {
        for (char32_t c : literal) {
            if (atEnd() || m_s[m_pos] != c)
                return err("Unexpected text in the JSON.");
            ++m_pos;
        }
        return value;
    }

    R readNumber() {
        static const std::u32string_view allowed = U"-+.eE0123456789";
        const std::size_t start = m_pos;
        while (!atEnd() && allowed.find(m_s[m_pos]) != std::u32string_view::npos)
            ++m_pos;
        const std::u32string run = m_s.substr(start, m_pos - start);
        if (!isDecimalNumber(run))
            return err("Unexpected text in the JSON.");
        return OrderedJSON::number(QString::fromUcs4(run.data(), qsizetype(run.size())));
    }

    Result<QString, OrderedJSON::ParseError> readString() {
        ++m_pos;
        QString out;
        while (true) {
            if (atEnd())
                return err("A string is never closed.");
            const char32_t c = m_s[m_pos++];
            if (c == U'"')
                return out;
            if (c != U'\\') {
                out += fromScalar(c);
                continue;
            }
            if (atEnd())
                return err("A string is never closed.");
            const char32_t e = m_s[m_pos++];
            switch (e) {
            case U'b': out += QChar(0x08); break;
            case U'f': out += QChar(0x0C); break;
            case U'n': out += QChar(0x0A); break;
            case U'r': out += QChar(0x0D); break;
            case U't': out += QChar(0x09); break;
            case U'u': {
                if (m_s.size() - m_pos < 4)
                    return err(QStringLiteral("Bad \\u escape."));
                const QString hex = QString::fromUcs4(m_s.data() + m_pos, 4);
                bool ok = false;
                const uint code = hex.toUInt(&ok, 16);
                if (!ok)
                    return err(QStringLiteral("Bad \\u escape."));
                m_pos += 4;
                // Surrogates and values past Unicode are not characters: dropped.
                if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                    break;
                out += fromScalar(char32_t(code));
                break;
            }
            default:
                out += fromScalar(e);
            }
        }
    }

    R readArray(int depth) {
        if (depth > OrderedJSON::kMaxDepth)
            return err("The JSON nests too deeply.");
        ++m_pos;
        skipSpace();
        std::vector<OrderedJSON> elements;
        if (!atEnd() && m_s[m_pos] == U']') {
            ++m_pos;
            return OrderedJSON::array({});
        }
        while (true) {
            auto v = readValue(depth);
            if (!v)
                return v;
            elements.push_back(std::move(v).value());
            skipSpace();
            if (atEnd())
                return err("The JSON ends inside a list.");
            const char32_t c = m_s[m_pos];
            if (c == U',') {
                ++m_pos;
                continue;
            }
            if (c == U']') {
                ++m_pos;
                return OrderedJSON::array(std::move(elements));
            }
            return err(QStringLiteral("Expected \u201C,\u201D or \u201C]\u201D."));
        }
    }

    R readObject(int depth) {
        if (depth > OrderedJSON::kMaxDepth)
            return err("The JSON nests too deeply.");
        ++m_pos;
        skipSpace();
        std::vector<OrderedJSON::Member> members;
        if (!atEnd() && m_s[m_pos] == U'}') {
            ++m_pos;
            return OrderedJSON::object({});
        }
        while (true) {
            skipSpace();
            if (atEnd() || m_s[m_pos] != U'"')
                return err("Expected a name in quotes.");
            auto name = readString();
            if (!name)
                return fail(name.error());
            skipSpace();
            if (atEnd() || m_s[m_pos] != U':')
                return err(QStringLiteral("Expected \u201C:\u201D after ") + name.value() + QStringLiteral("."));
            ++m_pos;
            auto v = readValue(depth);
            if (!v)
                return v;
            members.emplace_back(name.value(), std::move(v).value());
            skipSpace();
            if (atEnd())
                return err("The JSON ends inside an object.");
            const char32_t c = m_s[m_pos];
            if (c == U',') {
                ++m_pos;
                continue;
            }
            if (c == U'}') {
                ++m_pos;
                return OrderedJSON::object(std::move(members));
            }
            return err(QStringLiteral("Expected \u201C,\u201D or \u201C}\u201D."));
        }
    }

    std::u32string m_s;
    std::size_t m_pos = 0;
};

QString pad(int n) { return QString(2 * n, QLatin1Char(' ')); }

} // namespace

OrderedJSON OrderedJSON::object(std::vector<Member> members) {
    OrderedJSON v;
    v.m_kind = Kind::object;
    v.m_members = std::make_shared<const std::vector<Member>>(std::move(members));
    return v;
}

OrderedJSON OrderedJSON::array(std::vector<OrderedJSON> elements) {
    OrderedJSON v;
    v.m_kind = Kind::array;
    v.m_elements = std::make_shared<const std::vector<OrderedJSON>>(std::move(elements));
    return v;
}

OrderedJSON OrderedJSON::string(QString text) {
    OrderedJSON v;
    v.m_kind = Kind::string;
    v.m_text = std::make_shared<const QString>(std::move(text));
    return v;
}

OrderedJSON OrderedJSON::number(QString text) {
    OrderedJSON v = string(std::move(text));
    v.m_kind = Kind::number;
    return v;
}

OrderedJSON OrderedJSON::boolean(bool value) {
    OrderedJSON v;
    v.m_kind = Kind::boolean;
    v.m_bool = value;
    return v;
}

const std::vector<OrderedJSON::Member>& OrderedJSON::members() const {
    static const std::vector<Member> none;
    return m_members ? *m_members : none;
}

const std::vector<OrderedJSON>& OrderedJSON::elements() const {
    static const std::vector<OrderedJSON> none;
    return m_elements ? *m_elements : none;
}

const QString& OrderedJSON::scalarText() const { return m_text ? *m_text : emptyString(); }

Result<OrderedJSON, OrderedJSON::ParseError> OrderedJSON::parse(const QString& text) { return Reader(text).document(); }

QString OrderedJSON::text(int level) const {
    switch (m_kind) {
    case Kind::string:
        return quoted(scalarText());
    case Kind::number:
        return scalarText();
    case Kind::boolean:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::null:
        return QStringLiteral("null");
    case Kind::object: {
        if (members().empty())
            return QStringLiteral("{}");
        QStringList parts;
        for (const auto& [name, value] : members())
            parts << pad(level + 1) + quoted(name) + QStringLiteral(": ") + value.text(level + 1);
        return QStringLiteral("{\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + pad(level) +
               QLatin1Char('}');
    }
    case Kind::array: {
        if (elements().empty())
            return QStringLiteral("[]");
        QStringList parts;
        bool allNumbers = true;
        for (const auto& e : elements())
            allNumbers = allNumbers && e.kind() == Kind::number;
        if (allNumbers) {
            for (const auto& e : elements())
                parts << e.scalarText();
            return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        for (const auto& e : elements())
            parts << pad(level + 1) + e.text(level + 1);
        return QStringLiteral("[\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + pad(level) +
               QLatin1Char(']');
    }
    }
    return {};
}

QString OrderedJSON::quoted(const QString& s) {
    QString out = QStringLiteral("\"");
    for (char32_t c : s.toUcs4()) {
        switch (c) {
        case U'\t': out += QStringLiteral("\\t"); break;
        case U'\n': out += QStringLiteral("\\n"); break;
        case U'\r': out += QStringLiteral("\\r"); break;
        case U'"': out += QStringLiteral("\\\""); break;
        case U'\\': out += QStringLiteral("\\\\"); break;
        default:
            if (c < 0x20)
                out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            else
                out += fromScalar(c);
        }
    }
    out += QLatin1Char('"');
    return out;
}

std::optional<OrderedJSON> OrderedJSON::value(const QString& key) const {
    if (m_kind != Kind::object)
        return std::nullopt;
    for (const auto& [name, value] : members())
        if (name == key)
            return value;
    return std::nullopt;
}

std::optional<double> OrderedJSON::doubleValue() const {
    if (m_kind != Kind::number && m_kind != Kind::string)
        return std::nullopt;
    return readCDouble(scalarText());
}

std::optional<double> readCDouble(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())) ||
        bytes.contains('\0'))
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double v = strtod_l(bytes.constData(), &end, cLocale);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return v;
}

std::size_t qHash(const OrderedJSON& v, std::size_t seed) { return qHash(v.text(), seed); }

} // namespace vantrel
