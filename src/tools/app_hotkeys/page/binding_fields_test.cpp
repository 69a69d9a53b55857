// The shortcut field, problem line, behaviour and scope rows offscreen,
// against a real store on the simulated Mac.
#include "tools/app_hotkeys/page/binding_fields.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/app_hotkeys/core/app_hotkeys_store_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {
namespace {

using namespace vantrel::testing;

class NamedApps final : public AppLookup {
public:
    std::optional<QString> applicationPath(const QString& id) const override {
        if (id == "com.apple.Safari") return QStringLiteral("/Applications/Safari.app");
        if (id == "com.apple.mail") return QStringLiteral("/Applications/Mail.app");
        return std::nullopt;
    }
    QString displayName(const QString& path) const override { return path.section('/', -1); }
    QImage icon(const QString&) const override { return {}; }
};

struct FieldTest : StoreTest {
    AppBinding safari = binding("Safari", 1);
    std::optional<KeyCombo> written;
    int writes = 0;

    void makeWithSafari() {
        seed({safari});
        make();
        ASSERT_TRUE(store->hasHotKey(safari.id));
    }
    std::unique_ptr<ShortcutField> field(std::optional<QUuid> editing, HotkeyScope scope = {}) {
        auto f = std::make_unique<ShortcutField>(
            *store, editing ? std::optional(safari.shortcut) : std::nullopt,
            [this](const std::optional<KeyCombo>& c) {
                written = c;
                ++writes;
            },
            "Safari", scope, editing);
        f->resize(520, 80);
        f->show();
        QApplication::processEvents();
        return f;
    }
};

// However a recording ends, the store is out of recording and the hot keys are back.
TEST_F(FieldTest, EveryEndingOfARecordingGivesTheHotKeysBack) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<ShortcutField>&)> end;
    };
    const std::vector<Case> cases = {
        {"accepted", [](auto& f) { f->recorder()->handleKeyDown(2, kCmd | kOpt); }},
        {"escape or second click", [](auto& f) { f->recorder()->stopRecording(); }},
        {"hidden", [](auto& f) { f->hide(); }},
        {"destroyed", [](auto& f) { f.reset(); }},
        {"parent destroyed", [](auto& f) {
             auto* sheet = new QWidget;
             f->setParent(sheet);
             f.release();
             delete sheet;
         }},
    };
    makeWithSafari();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = field(safari.id);
        f->recorder()->startRecording();
        EXPECT_TRUE(store->isRecording());
        EXPECT_FALSE(store->hasHotKey(safari.id)) << "the recorder must get Safari's keys";
        c.end(f);
        EXPECT_FALSE(store->isRecording());
        EXPECT_TRUE(store->hasHotKey(safari.id));
    }
}

TEST_F(FieldTest, TheClashCheckSkipsTheBindingBeingEditedAndScopesThatDoNotOverlap) {
    makeWithSafari();
    struct Case {
        const char* name;
        std::optional<QUuid> editing;
        HotkeyScope scope;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"own combination while editing", safari.id, {}, true},
        {"new binding everywhere", std::nullopt, {}, false},
        {"new binding only in Mail", std::nullopt, HotkeyScope::onlyIn({"com.apple.mail"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        written.reset();
        writes = 0;
        auto f = field(c.editing, c.scope);
        f->recorder()->startRecording();
        f->recorder()->handleKeyDown(safari.shortcut.keyCode, safari.shortcut.modifiers);
        EXPECT_EQ(writes, c.accepted ? 1 : 0);
        if (c.accepted) continue;
        ASSERT_TRUE(f->recorder()->message());
        EXPECT_TRUE(f->recorder()->message()->contains(" already opens Safari. Choose a different shortcut, or limit both to different apps."))
            << f->recorder()->message()->toStdString();
        EXPECT_TRUE(f->recorder()->isRecording());
        f->recorder()->stopRecording();
    }
    // Scoped away from each other: only in Mail against only in Safari.
    AppBinding scoped = safari;
    scoped.scope = HotkeyScope::onlyIn({"com.apple.Safari"});
    ASSERT_FALSE(store->save(scoped));
    safari = scoped;
    auto f = field(std::nullopt, HotkeyScope::onlyIn({"com.apple.mail"}));
    f->recorder()->startRecording();
    f->recorder()->handleKeyDown(safari.shortcut.keyCode, safari.shortcut.modifiers);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(store->isRecording());
}

TEST_F(FieldTest, ShowsAsLineAndAccessibleValueFollowTheShortcut) {
    makeWithSafari();
    auto none = field(std::nullopt);
    EXPECT_FALSE(none->showsAsLine()->isVisible());
    EXPECT_EQ(none->recorder()->accessibleDescription(), "None");
    EXPECT_EQ(none->recorder()->accessibleName(), "Shortcut for Safari");
    auto set = field(safari.id);
    EXPECT_TRUE(set->showsAsLine()->isVisible());
    EXPECT_TRUE(set->showsAsLine()->text().startsWith("Shows as ⌥⌘"));
    EXPECT_TRUE(set->showsAsLine()->text().endsWith(" on the keyboard layout you're using now."));
    set->resize(560, 90);
    saveScreenshot(set.get(), "app_hotkeys_shortcut_field");
}

TEST_F(FieldTest, ProblemLineShowsItsFixOnlyWhenGiven) {
    int fixed = 0;
    std::unique_ptr<QWidget> plain(makeShortcutProblem("The keys are taken."));
    EXPECT_EQ(plain->findChild<QAbstractButton*>("problemFix"), nullptr);
    std::unique_ptr<QWidget> withFix(makeShortcutProblem("Safari can't be found.", QString("Relink…"), [&] { ++fixed; }));
    auto* fix = withFix->findChild<QAbstractButton*>("problemFix");
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->text(), "Relink…");
    fix->click();
    EXPECT_EQ(fixed, 1);
}

TEST(BehaviourFieldsTest, TheDetailFollowsThePickedBehaviourAndWritesThrough) {
    HotkeyBehavior behavior = HotkeyBehavior::openOrFocus;
    bool opens = false;
    BehaviourFields fields(behavior, opens, [&](HotkeyBehavior b) { behavior = b; }, [&](bool on) { opens = on; });
    fields.resize(520, 140);
    fields.show();
    const auto detail = [&] { return fields.findChild<QLabel*>("rowDetail")->text(); };
    EXPECT_EQ(detail(), behaviourDetail(HotkeyBehavior::openOrFocus));
    auto* picker = fields.findChild<QComboBox*>("whenPressed");
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(2), "Go Back When in Front");
    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(behavior, HotkeyBehavior::toggleHide);
    EXPECT_EQ(fields.findChild<QLabel*>("rowDetail")->text(),
              "Pressing it again while the app is in front hides it. It keeps running.");
    fields.findChild<ToggleSwitch*>("opensWindow")->click();
    EXPECT_TRUE(opens);
    saveScreenshot(&fields, "app_hotkeys_behaviour_fields");
}

TEST(ScopeKindTest, RawValuesRoundTripAndOthersGiveNothing) {
    for (ScopeKind k : allScopeKinds()) EXPECT_EQ(scopeKindFromRaw(rawValue(k)), k);
    EXPECT_FALSE(scopeKindFromRaw("everyWhere"));
    EXPECT_EQ(scopeOf(ScopeKind::exceptIn, {"a"}), HotkeyScope::exceptIn({"a"}));
    EXPECT_EQ(scopeKindOf(HotkeyScope::onlyIn({"a"})), ScopeKind::onlyIn);
}

struct ScopeFieldsTest : ::testing::Test {
    NamedApps lookup;
    ScopeKind kind = ScopeKind::everywhere;
    QStringList apps;
    QStringList chosen;
    std::unique_ptr<ScopeFields> fields;

    void make(ScopeKind k, QStringList a) {
        kind = k;
        apps = a;
        fields = std::make_unique<ScopeFields>(
            k, a, [this](ScopeKind x) { kind = x; }, [this](const QStringList& x) { apps = x; }, lookup, [this] { return chosen; });
        fields->resize(520, 160);
        fields->show();
        QApplication::processEvents();
    }
    bool listShown() const { return fields->findChild<QWidget*>("scopeApps") != nullptr; }
    QString note() const { return fields->findChild<QLabel*>("scopeNote")->text(); }
    QStringList removeLabels() const {
        QStringList out;
        for (auto* b : fields->findChildren<QAbstractButton*>())
            if (b->accessibleName().startsWith("Remove ")) out << b->accessibleName();
        return out;
    }
};

TEST_F(ScopeFieldsTest, EverywhereShowsOnlyTheWorksRowAndTheListComesBackUnchanged) {
    make(ScopeKind::everywhere, {"com.apple.mail"});
    EXPECT_FALSE(listShown());
    fields->setKind(ScopeKind::exceptIn);
    QApplication::processEvents();
    EXPECT_EQ(kind, ScopeKind::exceptIn);
    EXPECT_EQ(removeLabels(), QStringList{"Remove Mail"});
    EXPECT_EQ(note(), "In these apps the keys aren't taken: they do what they normally do there.");
    fields->setKind(ScopeKind::everywhere);
    fields->setKind(ScopeKind::onlyIn);
    EXPECT_EQ(apps, QStringList{"com.apple.mail"});
    EXPECT_EQ(note(), "In other apps the keys aren't taken: they do what they normally do.");
}

TEST_F(ScopeFieldsTest, AddingSkipsListedAppsKeepsOrderAndRemovingNamesUnknownIdentifiers) {
    make(ScopeKind::onlyIn, {});
    EXPECT_EQ(note(), "Add at least one app.");
    chosen = {};
    fields->addApps();
    EXPECT_TRUE(apps.isEmpty());
    chosen = {"com.apple.Safari", "org.example.gone", "com.apple.Safari"};
    fields->addApps();
    EXPECT_EQ(apps, (QStringList{"com.apple.Safari", "org.example.gone"}));
    chosen = {"com.apple.mail", "com.apple.Safari"};
    fields->addApps();
    EXPECT_EQ(apps, (QStringList{"com.apple.Safari", "org.example.gone", "com.apple.mail"}));
    QApplication::processEvents();
    EXPECT_EQ(removeLabels(), (QStringList{"Remove Safari", "Remove org.example.gone", "Remove Mail"}));
    saveScreenshot(fields.get(), "app_hotkeys_scope_fields");
    fields->removeApp("org.example.gone");
    EXPECT_EQ(apps, (QStringList{"com.apple.Safari", "com.apple.mail"}));
}

} // namespace
} // namespace vantrel
