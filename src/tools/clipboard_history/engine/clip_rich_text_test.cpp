#include "tools/clipboard_history/engine/clip_rich_text.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

RichTextRun run(const char* text, bool bold = false, bool italic = false, double points = 12, bool underline = false) {
    RichTextRun r;
    r.text = QString::fromUtf8(text);
    r.bold = bold;
    r.italic = italic;
    r.points = points;
    r.underline = underline;
    return r;
}

} // namespace

TEST(ClipRichText, DecodesStylesAndDropsTablesAndColours) {
    struct Case {
        const char* name;
        QByteArray rtf;
        std::vector<RichTextRun> runs;
    };
    const std::vector<Case> cases = {
        {"styles", R"({\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}{\colortbl;\red255\green0\blue0;}
\f0\fs24 \cf1 Plain {\b bold} and {\i\fs36 big italic}\par
\ul under\ulnone  done})",
         {run("Plain "), run("bold", true), run(" and "), run("big italic", false, true, 18), run("\n"),
          run("under", false, false, 12, true), run(" done")}},
        {"escapes and unicode", R"({\rtf1\ansi caf\'e9 \u8364? {\*\generator Word;}\{x\}\tab end})",
         {run("caf\xC3\xA9 \xE2\x82\xAC {x}\tend")}},
        {"cp1252 quotes", R"({\rtf1\ansi \'93q\'94})", {run("\xE2\x80\x9Cq\xE2\x80\x9D")}},
        {"unicode skip count", R"({\rtf1\uc2\u20320??x})", {run("\xE4\xBD\xA0x")}},
        {"pictures are left out", R"({\rtf1 a{\pict\pngblip 89504e47}b})", {run("ab")}},
    };
    for (const Case& c : cases) {
        const auto decoded = ClipRichText::decode(c.rtf);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->runs, c.runs) << c.name << ": " << decoded->plain().toStdString();
    }
    EXPECT_FALSE(ClipRichText::decode("<html>not rtf</html>"));
    EXPECT_FALSE(ClipRichText::decode(QByteArray()));
}

TEST(ClipRichText, KeepsTheFirst200000CodeUnits) {
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 3000; ++i) rtf += "{\\b " + QByteArray(50, 'a') + "}" + QByteArray(50, 'b');
    rtf += "}";
    const auto decoded = ClipRichText::decode(rtf);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->length(), ClipRichText::kLimit);
    EXPECT_EQ(decoded->plain().size(), ClipRichText::kLimit);
}

TEST(ClipRichText, HostileNestingAndSizeStayLinear) {
    // 8 MB of nested groups, 6 MB of control words: read quickly, no recursion.
    QByteArray deep = "{\\rtf1 ";
    deep += QByteArray(4 * 1024 * 1024, '{');
    deep += "x";
    deep += QByteArray(4 * 1024 * 1024, '}');
    QByteArray words = "{\\rtf1 ";
    for (int i = 0; i < 1000000; ++i) words += "\\b\\i0 ";
    words += "end}";
    for (const QByteArray& data : {deep, words}) {
        QElapsedTimer timer;
        timer.start();
        const auto decoded = ClipRichText::decode(data);
        ASSERT_TRUE(decoded);
        EXPECT_LT(timer.elapsed(), 5000);
    }
    EXPECT_EQ(ClipRichText::decode(deep)->plain(), "x");
    EXPECT_EQ(ClipRichText::decode(words)->plain(), "end");
}
