#include "tools/color_picker/model/ordered_json.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QString parseError(const QString& text) {
    const auto r = OrderedJSON::parse(text);
    return r ? QStringLiteral("<ok>") : r.error().message;
}

OrderedJSON parsed(const QString& text) {
    auto r = OrderedJSON::parse(text);
    EXPECT_TRUE(r) << text.toStdString();
    return r ? r.value() : OrderedJSON();
}

TEST(OrderedJSON, RefusesWithExactMessages) {
    const struct {
        const char* text;
        QString message;
    } cases[] = {
        {"", "The JSON ends too early."},
        {"   ", "The JSON ends too early."},
        {"{", "Expected a name in quotes."},
        {"[", "The JSON ends too early."},
        {"[1,2,]", "Unexpected text in the JSON."},
        {"{\"a\":1,}", "Expected a name in quotes."},
        {"{\"a\" 1}", QStringLiteral("Expected \u201C:\u201D after a.")},
        {"[1 2]", QStringLiteral("Expected \u201C,\u201D or \u201C]\u201D.")},
        {"{\"a\":1 \"b\":2}", QStringLiteral("Expected \u201C,\u201D or \u201C}\u201D.")},
        {"[1", "The JSON ends inside a list."},
        {"{\"a\":1", "The JSON ends inside an object."},
        {"1e", "Unexpected text in the JSON."},
        {"1-2", "Unexpected text in the JSON."},
        {"-", "Unexpected text in the JSON."},
        {"NaN", "Unexpected text in the JSON."},
        {"tru", "Unexpected text in the JSON."},
        {"truex", "Extra text after the JSON ends."},
        {"\"abc", "A string is never closed."},
        {"\"abc\\", "A string is never closed."},
        {"\"\\u12\"", "Bad \\u escape."},
        {"\"\\uzzzz\"", "Bad \\u escape."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseError(QString::fromUtf8(c.text)), c.message) << c.text;
    // Only the four JSON blanks are skipped: a byte-order mark or no-break space is text.
    EXPECT_EQ(parseError(QStringLiteral("\uFEFF{}")), "Unexpected text in the JSON.");
    EXPECT_EQ(parseError(QStringLiteral("{}\u00A0")), "Extra text after the JSON ends.");
}

TEST(OrderedJSON, KeepsOrderRepeatsAndNumberText) {
    EXPECT_EQ(parsed("  {}  ").kind(), OrderedJSON::Kind::object);
    const auto obj = parsed("{\"a\": 1, \"a\": 2}");
    ASSERT_EQ(obj.members().size(), 2u);
    EXPECT_EQ(obj.members()[1].second.scalarText(), "2");
    EXPECT_EQ(obj.value("a")->scalarText(), "1");
    EXPECT_FALSE(obj.value("b"));
    EXPECT_FALSE(parsed("[1]").value("a"));
    for (const char* n : {"1.50", "+1", ".5", "5.", "01", "1E+2"}) {
        const auto v = parsed(n);
        EXPECT_EQ(v.kind(), OrderedJSON::Kind::number);
        EXPECT_EQ(v.text(), QString::fromLatin1(n));
    }
}

TEST(OrderedJSON, DecodesEscapes) {
    const struct {
        const char* text;
        QString decoded;
    } cases[] = {
        {"\"\\ud83d\\ude00x\"", "x"},
        {"\"\\u00e9\"", QStringLiteral("\u00e9")},
        {"\"\\u00E9\"", QStringLiteral("\u00e9")},
        {"\"\\x\\/\\\\\\\"\"", "x/\\\""},
        {"\"a\\tb\\nc\\b\"", "a\tb\nc\b"},
        {"\"line\nbreak\"", "line\nbreak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(QString::fromUtf8(c.text)).scalarText(), c.decoded) << c.text;
}

TEST(OrderedJSON, WritesIndentedTextAndQuotes) {
    const auto brand = OrderedJSON::object(
        {{"brand", OrderedJSON::object({{"$type", OrderedJSON::string("color")},
                                        {"components", OrderedJSON::array({OrderedJSON::number("0.1"),
                                                                           OrderedJSON::number("0.2"),
                                                                           OrderedJSON::number("0.3")})}})}});
    EXPECT_EQ(brand.text(), "{\n  \"brand\": {\n    \"$type\": \"color\",\n    \"components\": [0.1, 0.2, 0.3]\n  }\n}");
    EXPECT_EQ(OrderedJSON::quoted(QStringLiteral("\t\b/\x7f\U0001F600")), QStringLiteral("\"\\t\\u0008/\x7f\U0001F600\""));
    EXPECT_EQ(OrderedJSON::quoted("\f\"\\"), "\"\\u000c\\\"\\\\\"");
    EXPECT_EQ(OrderedJSON::array({OrderedJSON::number("1"), OrderedJSON::number("2.5")}).text(3), "[1, 2.5]");
    EXPECT_EQ(OrderedJSON::array({OrderedJSON::boolean(true)}).text(1), "[\n    true\n  ]");
    EXPECT_EQ(OrderedJSON::array({OrderedJSON::number("1"), OrderedJSON::string("x")}).text(), "[\n  1,\n  \"x\"\n]");
    EXPECT_EQ(OrderedJSON::array({}).text(4), "[]");
    EXPECT_EQ(OrderedJSON::object({}).text(4), "{}");
    EXPECT_EQ(OrderedJSON::null().text(), "null");
}

TEST(OrderedJSON, EqualityFollowsWrittenText) {
    EXPECT_NE(parsed("{\"a\":1,\"b\":2}"), parsed("{\"b\":2,\"a\":1}"));
    EXPECT_NE(parsed("[1]"), parsed("[1.0]"));
    EXPECT_EQ(parsed("[1]"), parsed(" [ 1 ] "));
    EXPECT_EQ(qHash(parsed("[1]")), qHash(parsed("[1 ]")));
}

TEST(OrderedJSON, DoubleValueReadsWholeCText) {
    const struct {
        OrderedJSON value;
        std::optional<double> expected;
    } cases[] = {
        {OrderedJSON::number("1.50"), 1.5},
        {OrderedJSON::string("0x1p-1"), 0.5},
        {OrderedJSON::string(" 1"), std::nullopt},
        {OrderedJSON::string("1 "), std::nullopt},
        {OrderedJSON::string("abc"), std::nullopt},
        {OrderedJSON::boolean(true), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.doubleValue(), c.expected) << c.value.text().toStdString();
    EXPECT_TRUE(std::isinf(*OrderedJSON::string("inf").doubleValue()));
}

TEST(OrderedJSON, BoundsNestingInsteadOfExhaustingTheStack) {
    const int limit = OrderedJSON::kMaxDepth;
    EXPECT_TRUE(OrderedJSON::parse(QString(limit, '[') + QString(limit, ']')));
    EXPECT_EQ(parseError(QString(limit + 1, '[') + QString(limit + 1, ']')), "The JSON nests too deeply.");
    EXPECT_EQ(parseError(QString(200000, '[')), "The JSON nests too deeply.");
    QString objects;
    for (int i = 0; i <= limit; ++i)
        objects += "{\"a\":";
    EXPECT_EQ(parseError(objects), "The JSON nests too deeply.");
}

} // namespace
