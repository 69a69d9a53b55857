#include "tools/clipboard_history/engine/clip_rich_text.h"

#include <array>

namespace vantrel {

QString RichText::plain() const {
    QString out;
    for (const RichTextRun& run : runs) out += run.text;
    return out;
}

int RichText::length() const {
    int n = 0;
    for (const RichTextRun& run : runs) n += int(run.text.size());
    return n;
}

namespace ClipRichText {

namespace {

struct Style {
    bool bold = false, italic = false, underline = false, strike = false;
    double points = 12;
    bool skip = false;  // a destination that isn't text (font table, picture …)
    int unicodeSkip = 1; // characters after \uN standing in for it
};

constexpr int kMaxDepth = 64;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose content is never shown.
bool isHiddenDestination(const QByteArray& word) {
    static const std::array<const char*, 14> hidden = {"fonttbl", "colortbl", "stylesheet", "info", "pict",
                                                       "header", "footer", "footnote", "object", "themedata",
                                                       "listtable", "listoverridetable", "generator", "xmlnstbl"};
    for (const char* h : hidden)
        if (word == h) return true;
    return false;
}

class Decoder {
public:
    Decoder(const QByteArray& data, int limit) : m_data(data), m_limit(limit) {}

    std::optional<RichText> run() {
        if (!m_data.startsWith("{\\rtf")) return std::nullopt;
        std::vector<Style> stack{Style{}};
        int depthBeyond = 0; // groups opened past the depth limit
        qsizetype i = 0;
        const qsizetype n = m_data.size();
        int pendingSkip = 0;
        while (i < n && m_length + int(m_current.text.size()) < m_limit) {
            const char c = m_data[i];
            if (c == '{') {
                ++i;
                if (int(stack.size()) >= kMaxDepth) ++depthBeyond;
                else stack.push_back(stack.back());
                continue;
            }
            if (c == '}') {
                ++i;
                if (depthBeyond > 0) --depthBeyond;
                else if (stack.size() > 1) stack.pop_back();
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            Style& style = stack.back();
            if (c != '\\') {
                ++i;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                if (!style.skip) appendByte(style, c);
                continue;
            }
            // A control symbol or word.
            ++i;
            if (i >= n) break;
            const char s = m_data[i];
            if (!isLetter(s)) {
                ++i;
                if (s == '\'' && i + 1 < n) {
                    const int hi = hexValue(m_data[i]), lo = hexValue(m_data[i + 1]);
                    i += 2;
                    if (hi < 0 || lo < 0) continue;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    if (!style.skip) appendByte(style, char(hi * 16 + lo));
                } else if (s == '*') {
                    style.skip = true; // an optional destination we don't know
                } else if (s == '~') {
                    if (!style.skip) append(style, QString(QChar(0xA0)));
                } else if (s == '\\' || s == '{' || s == '}') {
                    if (!style.skip) appendByte(style, s);
                } else if (s == '\n' || s == '\r') {
                    if (!style.skip) append(style, QStringLiteral("\n"));
                }
                continue;
            }
            const qsizetype wordStart = i;
            while (i < n && isLetter(m_data[i]) && i - wordStart < 32) ++i;
            const QByteArray word = m_data.mid(wordStart, i - wordStart);
            bool hasNumber = false;
            long long number = 0;
            bool negative = false;
            if (i < n && m_data[i] == '-') {
                negative = true;
                ++i;
            }
            const qsizetype numberStart = i;
            while (i < n && isDigit(m_data[i]) && i - numberStart < 10) {
                number = number * 10 + (m_data[i] - '0');
                hasNumber = true;
                ++i;
            }
            if (negative) number = -number;
            if (i < n && m_data[i] == ' ') ++i; // the delimiter belongs to the word
            control(stack.back(), word, hasNumber, number, pendingSkip);
        }
        flush();
        return std::move(m_out);
    }

private:
    void control(Style& style, const QByteArray& word, bool hasNumber, long long number, int& pendingSkip) {
        const bool on = !hasNumber || number != 0;
        if (isHiddenDestination(word)) style.skip = true;
        else if (word == "b") style.bold = on;
        else if (word == "i") style.italic = on;
        else if (word == "ul") style.underline = on;
        else if (word == "ulnone") style.underline = false;
        else if (word == "strike") style.strike = on;
        else if (word == "plain") {
            const bool skip = style.skip;
            style = Style{};
            style.skip = skip;
        } else if (word == "fs" && hasNumber && number > 0 && number < 2000) style.points = double(number) / 2.0;
        else if (word == "uc" && hasNumber && number >= 0 && number < 10) style.unicodeSkip = int(number);
        else if (word == "u" && hasNumber) {
            if (!style.skip) {
                const char16_t unit = char16_t(number < 0 ? number + 65536 : number);
                append(style, QString(QChar(unit)));
            }
            pendingSkip = style.unicodeSkip;
        } else if (!style.skip) {
            if (word == "par" || word == "line" || word == "sect" || word == "page") append(style, QStringLiteral("\n"));
            else if (word == "tab") append(style, QStringLiteral("\t"));
            else if (word == "emdash") append(style, QString(QChar(0x2014)));
            else if (word == "endash") append(style, QString(QChar(0x2013)));
            else if (word == "bullet") append(style, QString(QChar(0x2022)));
            else if (word == "lquote") append(style, QString(QChar(0x2018)));
            else if (word == "rquote") append(style, QString(QChar(0x2019)));
            else if (word == "ldblquote") append(style, QString(QChar(0x201C)));
            else if (word == "rdblquote") append(style, QString(QChar(0x201D)));
        }
    }

    // Bytes outside \u are in the document's code page; Windows-1252 is the norm.
    void appendByte(const Style& style, char byte) {
        const unsigned char b = static_cast<unsigned char>(byte);
        QChar ch = QChar(b);
        if (b >= 0x80 && b < 0xA0) {
            static const char16_t cp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
            ch = QChar(cp1252[b - 0x80]);
        }
        append(style, QString(ch));
    }

    void append(const Style& style, const QString& text) {
        const int room = m_limit - m_length - int(m_current.text.size());
        if (room <= 0) return;
        const QString part = text.left(room);
        if (!m_current.text.isEmpty() &&
            (m_current.bold != style.bold || m_current.italic != style.italic || m_current.underline != style.underline ||
             m_current.strike != style.strike || m_current.points != style.points))
            flush();
        if (m_current.text.isEmpty()) {
            m_current.bold = style.bold;
            m_current.italic = style.italic;
            m_current.underline = style.underline;
            m_current.strike = style.strike;
            m_current.points = style.points;
        }
        m_current.text += part;
        if (m_length + int(m_current.text.size()) >= m_limit) flush();
    }

    void flush() {
        if (m_current.text.isEmpty()) return;
        m_length += int(m_current.text.size());
        m_out.runs.push_back(std::move(m_current));
        m_current = RichTextRun{};
    }

    const QByteArray& m_data;
    int m_limit;
    RichText m_out;
    RichTextRun m_current;
    int m_length = 0;
};

} // namespace

std::optional<RichText> decode(const QByteArray& rtf, int limit) { return Decoder(rtf, limit).run(); }

} // namespace ClipRichText

} // namespace vantrel
