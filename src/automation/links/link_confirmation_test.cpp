#include "automation/links/link_confirmation.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/alerts/alerts.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct ConfirmationTest : ::testing::Test {
    VirtualMainLoop loop;
    std::vector<LinkConfirmation::Question> asked;
    std::vector<std::function<void(bool)>> answers;
    LinkConfirmation confirmation{loop, [this](const LinkConfirmation::Question& q, std::function<void(bool)> a) {
                                      asked.push_back(q);
                                      answers.push_back(std::move(a));
                                  }};
    std::vector<bool> results;

    void ask() {
        confirmation.ask(QStringLiteral("Title?"), QStringLiteral("do it"), [this](bool ok) { results.push_back(ok); });
        loop.runPending();
    }
};

TEST_F(ConfirmationTest, AsksWithTheFixedTextsAndReportsTheAnswer) {
    ask();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Title?"));
    EXPECT_EQ(asked[0].informativeText,
              QStringLiteral("A link asked Vantrel to do it. Links can come from any app or web page, so only allow "
                             "this if you started it. Charging changes also need an administrator to allow links in "
                             "Battery Care \u203A Settings \u203A Unattended Changes."));
    EXPECT_EQ(asked[0].defaultButton, QStringLiteral("Don't Allow"));
    EXPECT_EQ(asked[0].allowButton, QStringLiteral("Allow"));
    EXPECT_TRUE(confirmation.isShowing());
    answers[0](true);
    EXPECT_FALSE(confirmation.isShowing());
    EXPECT_EQ(results, std::vector<bool>{true});
    // Allowing sets no quiet period.
    ask();
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ConfirmationTest, OneQuestionAtATimeAndQuietAfterRefusal) {
    ask();
    ask(); // while the first shows: dropped, no completion ever
    EXPECT_EQ(asked.size(), 1u);
    answers[0](false);
    EXPECT_EQ(results, std::vector<bool>{false});
    answers[0](true); // a second answer to the same question is ignored
    EXPECT_EQ(results.size(), 1u);

    loop.advance(59.9);
    ask();
    EXPECT_EQ(asked.size(), 1u);
    loop.advance(0.1);
    ask();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(results.size(), 1u);
}

TEST(LinkConfirmationAlerts, AllowIsTheSecondButton) {
    VirtualMainLoop loop;
    ScriptedAlerts alerts;
    LinkConfirmation confirmation(loop, LinkConfirmation::alertAsker(alerts));
    int fronted = 0;
    confirmation.setBringToFront([&] { ++fronted; });
    std::vector<bool> results;
    alerts.enqueueAnswer(1);
    confirmation.ask(QStringLiteral("T"), QStringLiteral("p"), [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty()); // asked on the next turn, never inside the caller
    loop.runPending();
    loop.advance(61);
    confirmation.ask(QStringLiteral("T"), QStringLiteral("p"), [&](bool ok) { results.push_back(ok); });
    loop.runPending();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(fronted, 2);
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[0].style, AlertStyle::warning);
    EXPECT_EQ(alerts.shown()[0].buttons, QStringList({QStringLiteral("Don't Allow"), QStringLiteral("Allow")}));
}

} // namespace
