#include "kit/base/json.h"
#include "kit/base/result.h"

#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

TEST(MergeJSON, TableOfCases) {
    struct Case {
        const char* base;
        const char* overlay;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"a":1,"b":{"x":1,"y":2}})", R"({"b":{"y":3,"z":4},"c":5})", R"({"a":1,"b":{"x":1,"y":3,"z":4},"c":5})"},
        {R"({"list":[1,2,3]})", R"({"list":[9]})", R"({"list":[9]})"},
        {R"({"a":{"x":1}})", R"({"a":null})", R"({"a":null})"},
        {R"({"a":1})", R"({"a":{"x":1}})", R"({"a":{"x":1}})"},
        {R"({"a":1})", R"([1,2])", R"([1,2])"},
        {R"([1,2])", R"({"a":1})", R"({"a":1})"},
        {R"({"a":1,"b":2})", R"({})", R"({"a":1,"b":2})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::mergeJSON(Json::parse(c.base), Json::parse(c.overlay)), Json::parse(c.expected))
            << c.base << " + " << c.overlay;
    }
}

namespace {
struct Inner {
    int x = 1;
    int y = 2;
};
void to_json(Json& j, const Inner& v) { j = Json{{"x", v.x}, {"y", v.y}}; }
void from_json(const Json& j, Inner& v) {
    v = {};
    json::read(j, "x", v.x);
    json::read(j, "y", v.y);
}

struct Sample {
    bool enabled = true;
    QString name = "default";
    Inner inner;
    std::optional<std::vector<QString>> tags;
    bool operator==(const Sample& o) const {
        return enabled == o.enabled && name == o.name && inner.x == o.inner.x && inner.y == o.inner.y && tags == o.tags;
    }
};
void to_json(Json& j, const Sample& v) {
    j = Json{{"enabled", v.enabled}, {"name", v.name}, {"inner", v.inner}};
    json::writeOptional(j, "tags", v.tags);
}
void from_json(const Json& j, Sample& v) {
    if (!j.is_object()) throw Json::type_error::create(302, "expected object", &j);
    v = {};
    json::read(j, "enabled", v.enabled);
    json::read(j, "name", v.name);
    json::read(j, "inner", v.inner);
    json::readList(j, "tags", v.tags);
}
} // namespace

TEST(DecodeSettings, MissingFieldsTakeDefaultsIncludingNestedOnes) {
    Sample defaults;
    defaults.inner.y = 7;
    const Sample got = json::decodeSettings<Sample>(R"({"enabled":false,"inner":{"x":5}})", defaults);
    EXPECT_FALSE(got.enabled);
    EXPECT_EQ(got.name, "default");
    EXPECT_EQ(got.inner.x, 5);
    EXPECT_EQ(got.inner.y, 7);
}

TEST(DecodeSettings, BadInputFallsBackToDefaults) {
    const Sample defaults;
    for (const char* stored : {"", "not json", "42", "\"text\""}) {
        EXPECT_TRUE(json::decodeSettings<Sample>(QByteArray(stored), defaults) == defaults) << stored;
    }
}

TEST(JsonParse, RefusesHostileNestingButKeepsBracketsInsideStrings) {
    const auto nested = [](int depth) {
        QByteArray text(depth, '[');
        text.append(QByteArray(depth, ']'));
        return text;
    };
    // Deep enough that copying or printing the value would overflow the stack.
    EXPECT_FALSE(json::parse(nested(200000)));
    QByteArray message("{\"id\":");
    message.append(nested(100000)).append('}');
    EXPECT_FALSE(json::parse(message));
    EXPECT_FALSE(json::parse(nested(513)));
    const auto deepest = json::parse(nested(512));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(json::dump(*deepest), nested(512));
    // Brackets and escaped quotes inside strings are text, not nesting.
    QByteArray text("[\"");
    text.append(QByteArray(100000, '[')).append("\\\"{\"]");
    const auto parsed = json::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0].get<std::string>().size(), 100002u);
}

TEST(DecodeSettings, WrongTypedFieldTakesItsDefaultAndKeepsTheRest) {
    const Sample got = json::decodeSettings<Sample>(R"({"enabled":"yes","name":"mine"})", Sample{});
    EXPECT_TRUE(got.enabled);
    EXPECT_EQ(got.name, "mine");
}

TEST(JsonHelpers, LenientListDropsBadEntries) {
    const Sample got = json::decodeSettings<Sample>(R"({"tags":["a",3,null,"b"]})", Sample{});
    ASSERT_TRUE(got.tags.has_value());
    EXPECT_EQ(*got.tags, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(json::lenientList<int>(Json::parse(R"([1,"x",2])")), (std::vector<int>{1, 2}));
}

TEST(JsonHelpers, OptionalFieldsAreLeftOutWhenAbsent) {
    Sample s;
    EXPECT_FALSE(Json(s).contains("tags"));
    s.tags = std::vector<QString>{"x"};
    EXPECT_EQ(Json(s)["tags"], Json::parse(R"(["x"])"));
}

TEST(JsonHelpers, UuidsAreUpperCaseAndDatesAreReferenceSeconds) {
    const QUuid id = QUuid::fromString(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
    EXPECT_EQ(Json(id), Json("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    EXPECT_EQ(Json("6ba7b810-9dad-11d1-80b4-00c04fd430c8").get<QUuid>(), id);
    const QDateTime d(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Json(d), Json(86400.0));
    EXPECT_THROW(Json("soon").get<QDateTime>(), nlohmann::json::exception);
}

TEST(Result, ValueOrError) {
    Result<int> good = 3;
    Result<int> bad = fail(QStringLiteral("nope"));
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 3);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "nope");
    EXPECT_EQ(bad.valueOr(9), 9);
    Status<> s = done();
    EXPECT_TRUE(s.ok());
}
