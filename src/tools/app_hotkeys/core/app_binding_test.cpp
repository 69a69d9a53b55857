#include "tools/app_hotkeys/core/app_binding.h"

#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "tools/app_hotkeys/core/app_bookmark.h"
#include "tools/app_hotkeys/core/app_hotkeys_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using nlohmann::json;

json target(const char* name = "Safari") {
    return {{"bundleID", "com.apple.Safari"}, {"path", "/Applications/Safari.app"}, {"name", name}};
}
json shortcut() { return {{"keyCode", 1}, {"modifiers", 0x100000}, {"key", "s"}}; }
json binding(const char* id, json extra = json::object()) {
    json b{{"id", id}, {"target", target()}, {"shortcut", shortcut()}};
    for (auto& [k, v] : extra.items()) b[k] = v;
    return b;
}

constexpr const char* kA = "11111111-2222-3333-4444-555555555555";
constexpr const char* kB = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"; // lower case reads too
constexpr const char* kC = "99999999-8888-7777-6666-555555555555";

AppHotkeysSettings decode(const json& j) {
    const auto s = AppHotkeysSettings::decode(QByteArray::fromStdString(j.dump()));
    EXPECT_TRUE(s.has_value());
    return s.value_or(AppHotkeysSettings());
}

TEST(AppBindingCodec, ReadsEachBindingOnItsOwn) {
    struct Case {
        const char* what;
        json bindings;
        std::vector<QString> ids; // upper-case, in order
    };
    const std::vector<Case> cases = {
        {"missing id drops only that binding",
         json::array({binding(kA), json{{"target", target()}, {"shortcut", shortcut()}}, binding(kC)}),
         {QString(kA), QString(kC)}},
        {"a bad id drops it", json::array({binding("not-a-uuid"), binding(kC)}), {QString(kC)}},
        {"lower-case UUIDs read", json::array({binding(kB)}), {QString(kB).toUpper()}},
        {"a target missing its name drops the binding",
         json::array({json{{"id", kA}, {"target", {{"bundleID", "x"}, {"path", "/x"}}}, {"shortcut", shortcut()}}, binding(kC)}),
         {QString(kC)}},
        {"a shortcut without its key drops the binding",
         json::array({json{{"id", kA}, {"target", target()}, {"shortcut", {{"keyCode", 1}, {"modifiers", 0}}}}}), {}},
        {"elements that are no object are dropped", json::array({1, "x", binding(kA)}), {QString(kA)}},
    };
    for (const Case& c : cases) {
        const auto s = decode(json{{"bindings", c.bindings}});
        std::vector<QString> ids;
        for (const auto& b : s.bindings) ids.push_back(b.id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

TEST(AppBindingCodec, OptionalFieldsFallBackToTheirDefaults) {
    struct Case {
        const char* what;
        json extra;
        HotkeyBehavior behavior;
        HotkeyScope scope;
        bool enabled;
        bool opensWindow;
    };
    const auto every = HotkeyScope::everywhere();
    const std::vector<Case> cases = {
        {"nothing given", json::object(), HotkeyBehavior::openOrFocus, every, true, false},
        {"unknown behaviour", {{"behavior", "jump"}}, HotkeyBehavior::openOrFocus, every, true, false},
        {"behaviour of another type", {{"behavior", 3}}, HotkeyBehavior::openOrFocus, every, true, false},
        {"toggle hide", {{"behavior", "toggleHide"}, {"isEnabled", false}, {"opensWindowIfNeeded", true}},
         HotkeyBehavior::toggleHide, every, false, true},
        {"two-key scope", {{"scope", {{"onlyIn", {{"_0", {"a"}}}}, {"exceptIn", {{"_0", {"b"}}}}}}},
         HotkeyBehavior::openOrFocus, every, true, false},
        {"only in", {{"scope", {{"onlyIn", {{"_0", {"com.apple.Safari", "com.apple.mail"}}}}}}},
         HotkeyBehavior::openOrFocus, HotkeyScope::onlyIn({"com.apple.Safari", "com.apple.mail"}), true, false},
        {"except in, unknown keys ignored", {{"scope", {{"exceptIn", {{"_0", {"x"}}}}, {"other", 1}}}},
         HotkeyBehavior::openOrFocus, HotkeyScope::exceptIn({"x"}), true, false},
        {"a list with a number", {{"scope", {{"onlyIn", {{"_0", {"a", 2}}}}}}}, HotkeyBehavior::openOrFocus, every, true, false},
        {"scope null", {{"scope", nullptr}, {"isEnabled", nullptr}}, HotkeyBehavior::openOrFocus, every, true, false},
    };
    for (const Case& c : cases) {
        const auto s = decode(json{{"bindings", json::array({binding(kA, c.extra)})}});
        ASSERT_EQ(s.bindings.size(), 1u) << c.what;
        const AppBinding& b = s.bindings.front();
        EXPECT_EQ(b.behavior, c.behavior) << c.what;
        EXPECT_EQ(b.scope, c.scope) << c.what;
        EXPECT_EQ(b.isEnabled, c.enabled) << c.what;
        EXPECT_EQ(b.opensWindowIfNeeded, c.opensWindow) << c.what;
    }
}

TEST(AppBindingCodec, WholeRecordFallsBackToDefaults) {
    EXPECT_FALSE(AppHotkeysSettings::decode("not json").has_value());
    EXPECT_FALSE(AppHotkeysSettings::decode("[1,2]").has_value());
    const auto paused = decode(json{{"isPaused", true}});
    EXPECT_TRUE(paused.isPaused);
    EXPECT_TRUE(paused.bindings.empty());
    EXPECT_FALSE(decode(json{{"isPaused", "yes"}, {"bindings", 3}}).isPaused);
}

TEST(AppBindingCodec, WritesTheStoredFormAndReadsItBack) {
    AppBinding b;
    b.id = QUuid::fromString(QString(kB));
    b.target = {QStringLiteral("com.apple.Safari"), QStringLiteral("/Applications/Safari.app"), QStringLiteral("Safari"),
                QByteArray("\x01\x02mark", 6)};
    b.shortcut = KeyCombo{1, 0x180000, QStringLiteral("s")};
    b.scope = HotkeyScope::onlyIn({QStringLiteral("com.apple.mail")});
    AppBinding plain = b;
    plain.id = QUuid::fromString(QString(kA));
    plain.target.bookmark.reset();
    plain.scope = HotkeyScope::everywhere();
    const AppHotkeysSettings settings{true, {b, plain}};

    const json written = json::parse(settings.encode().toStdString());
    EXPECT_EQ(written["bindings"][0]["id"], QString(kB).toUpper().toStdString());
    EXPECT_EQ(written["bindings"][0]["scope"], (json{{"onlyIn", {{"_0", {"com.apple.mail"}}}}}));
    EXPECT_EQ(written["bindings"][0]["target"]["bookmark"], "AQJtYXJr");
    EXPECT_EQ(written["bindings"][1]["scope"], (json{{"everywhere", json::object()}}));
    EXPECT_FALSE(written["bindings"][1]["target"].contains("bookmark"));
    EXPECT_EQ(decode(written), settings);
}

// Mend: a bookmark that is no Base64 costs the bookmark, not the binding.
TEST(AppBindingCodec, ABrokenBookmarkKeepsTheBinding) {
    json t = target();
    t["bookmark"] = "%%% not base64 %%%";
    const auto s = decode(json{{"bindings", json::array({json{{"id", kA}, {"target", t}, {"shortcut", shortcut()}}})}});
    ASSERT_EQ(s.bindings.size(), 1u);
    EXPECT_FALSE(s.bindings[0].target.bookmark.has_value());
    EXPECT_EQ(s.bindings[0].target.path, QStringLiteral("/Applications/Safari.app"));
}

TEST(HotkeyScope, AdmitsAndOverlaps) {
    const auto E = HotkeyScope::everywhere();
    const auto O = [](QStringList l) { return HotkeyScope::onlyIn(l); };
    const auto X = [](QStringList l) { return HotkeyScope::exceptIn(l); };
    struct Case {
        const char* what;
        HotkeyScope a, b;
        bool overlaps;
    };
    const std::vector<Case> cases = {
        {"everywhere with an empty only-in", E, O({}), true},
        {"two except-ins, disjoint", X({"a"}), X({"b"}), true},
        {"only-ins sharing an app", O({"a", "b"}), O({"b"}), true},
        {"only-ins apart", O({"a"}), O({"b"}), false},
        {"empty only-in with only-in", O({}), O({"a"}), false},
        {"only-in Safari and Mail against except Safari", O({"safari", "mail"}), X({"safari"}), true},
        {"only-in Safari against except Safari", O({"safari"}), X({"safari"}), false},
        {"empty only-in against except", O({}), X({}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlaps) << c.what;
        EXPECT_EQ(c.b.overlaps(c.a), c.overlaps) << c.what << " (swapped)";
    }
    EXPECT_FALSE(O({"a"}).admits(std::nullopt));
    EXPECT_TRUE(X({"a"}).admits(std::nullopt));
    EXPECT_FALSE(X({"a"}).admits(QStringLiteral("a")));
    EXPECT_TRUE(O({"a"}).admits(QStringLiteral("a")));
}

class MemoryDefaults final : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }
    std::optional<QVariantMap> persistentDomain() const override { return m_values; }
    void setPersistentDomain(const QVariantMap& domain) override { m_values = domain; }
    void removePersistentDomain() override { m_values.clear(); }
    void synchronize() override {}

private:
    QVariantMap m_values;
};

TEST(AppHotkeysSettingsLoad, UnreadableBytesAreHandedBack) {
    MemoryDefaults defaults;
    std::optional<QByteArray> unreadable;
    EXPECT_EQ(AppHotkeysSettings::load(defaults, &unreadable), AppHotkeysSettings());
    EXPECT_FALSE(unreadable);
    defaults.setValue(QStringLiteral("appHotkeysSettings"), QByteArray("{broken"));
    EXPECT_EQ(AppHotkeysSettings::load(defaults, &unreadable), AppHotkeysSettings());
    EXPECT_EQ(unreadable, QByteArray("{broken"));
}

TEST(AppTarget, MadeFromAnAppBundle) {
    const QString dir = testing::makeTempDir(QStringLiteral("targets"));
    const QString app = testing::makeBundle(dir + QStringLiteral("/Text Edit.app"), QStringLiteral("com.example.edit"));
    const auto t = AppTarget::fromAppPath(dir + QStringLiteral("/sub/../Text Edit.app"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bundleID, QStringLiteral("com.example.edit"));
    EXPECT_EQ(t->path, app);
    EXPECT_EQ(t->name, QStringLiteral("Text Edit"));
    ASSERT_TRUE(t->bookmark);
    EXPECT_EQ(AppBookmark::parse(*t->bookmark)->resolve({}), app);
    testing::makeBundle(dir + QStringLiteral("/NoID.app"), QString());
    EXPECT_FALSE(AppTarget::fromAppPath(dir + QStringLiteral("/NoID.app")));
}

} // namespace
} // namespace vantrel
