#include "tools/clipboard_history/engine/paste_target.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/pasteboard/sim_pasteboard.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct FakeKeys final : PasteKeys {
    bool canPost = true;
    std::optional<std::int32_t> front = 42;
    std::optional<std::uint64_t> window = 7;
    bool running = true;
    std::optional<QString> name = QString("Notes");
    QList<std::int32_t> posted;
    bool canPostEvents() const override { return canPost; }
    std::optional<std::int32_t> frontmostPid() const override { return front; }
    std::int32_t ownPid() const override { return 1; }
    std::optional<std::uint64_t> focusedWindow(std::int32_t) const override { return window; }
    bool isRunning(std::int32_t) const override { return running; }
    std::optional<QString> appName(std::int32_t) const override { return name; }
    void postCommandV(std::int32_t pid) override { posted << pid; }
};

} // namespace

TEST(PasteTarget, EveryOutcomeHasItsSentence) {
    struct Case {
        const char* name;
        std::function<void(FakeKeys&, SimPasteboard&, bool& current)> after;
        PasteTarget::Outcome::Kind kind;
        QString message;
    };
    using K = PasteTarget::Outcome::Kind;
    const Case cases[] = {
        {"pasted", [](FakeKeys&, SimPasteboard&, bool&) {}, K::pasted, {}},
        {"superseded", [](FakeKeys&, SimPasteboard&, bool& c) { c = false; }, K::superseded, {}},
        {"newer copy", [](FakeKeys&, SimPasteboard& b, bool&) { b.appWriteText("x"); }, K::message,
         "Something newer was copied, so nothing was pasted."},
        {"closed", [](FakeKeys& k, SimPasteboard&, bool&) { k.running = false; }, K::message,
         "Notes closed. The item is copied; paste it where you need it."},
        {"window changed", [](FakeKeys& k, SimPasteboard&, bool&) { k.window = 8; }, K::message,
         QString::fromUtf8("The window you were in changed. The item is copied; press \u2318V where you want it.")},
        {"window unreadable", [](FakeKeys& k, SimPasteboard&, bool&) { k.window.reset(); }, K::message,
         QString::fromUtf8("The window you were in changed. The item is copied; press \u2318V where you want it.")},
        {"not in front", [](FakeKeys& k, SimPasteboard&, bool&) { k.front = 99; }, K::message,
         QString::fromUtf8("Notes is no longer in front. The item is copied; press \u2318V where you want it.")},
    };
    for (const Case& c : cases) {
        VirtualMainLoop loop;
        SimPasteboard board;
        FakeKeys keys;
        bool current = true;
        auto target = PasteTarget::capture(keys);
        ASSERT_TRUE(target);
        std::optional<PasteTarget::Outcome> outcome;
        target->paste(loop, keys, board, board.changeCount(), [&] { return current; }, [&](const auto& o) { outcome = o; });
        c.after(keys, board, current);
        loop.advance(0.11);
        EXPECT_FALSE(outcome) << c.name;
        loop.advance(0.01);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->kind, c.kind) << c.name;
        EXPECT_EQ(outcome->message, c.message) << c.name;
        EXPECT_EQ(keys.posted.size(), c.kind == K::pasted ? 1 : 0) << c.name;
    }
}

TEST(PasteTarget, WithoutPermissionItSaysSoAtOnceAndWithoutAWindowAnyWindowWillDo) {
    VirtualMainLoop loop;
    SimPasteboard board;
    FakeKeys keys;
    keys.canPost = false;
    std::optional<PasteTarget::Outcome> outcome;
    PasteTarget{42, std::nullopt, std::nullopt}.paste(loop, keys, board, board.changeCount(), [] { return false; },
                                                      [&](const auto& o) { outcome = o; });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message,
              QString::fromUtf8("Copied. Press \u2318V to paste. (Allow direct paste in Clipboard History settings.)"));

    keys.canPost = true;
    keys.name.reset();
    PasteTarget untrusted{42, std::nullopt, std::nullopt};
    keys.window = 1234;
    outcome.reset();
    untrusted.paste(loop, keys, board, board.changeCount(), [] { return true; }, [&](const auto& o) { outcome = o; });
    loop.advance(0.2);
    EXPECT_EQ(outcome->kind, PasteTarget::Outcome::Kind::pasted);
    keys.front = 5;
    untrusted.paste(loop, keys, board, board.changeCount(), [] { return true; }, [&](const auto& o) { outcome = o; });
    loop.advance(0.2);
    EXPECT_TRUE(outcome->message.startsWith("the app is no longer in front."));
    keys.front = 1;
    EXPECT_FALSE(PasteTarget::capture(keys)); // this app in front: no target
}
