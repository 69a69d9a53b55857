#include "automation/commands/link_commands.h"

#include "automation/commands/command_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;
using json::Json;

TEST(EscapeLinkComponent, EncodesEverythingOutsideTheQueryCharacters) {
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"notes/2024 & more", "notes%2F2024%20%26%20more"},
        {"Build done?", "Build%20done%3F"},
        {"a=b", "a%3Db"},
        {"keep-it_safe.~!$'()*+,;:@", "keep-it_safe.~!$'()*+,;:@"},
        {"50%", "50%25"},
        {"#frag\"<>", "%23frag%22%3C%3E"},
        {QString::fromUtf8("caf\u00e9 \u2713"), "caf%C3%A9%20%E2%9C%93"},
        {"line\nbreak", "line%0Abreak"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeLinkComponent(c.in), c.out) << c.in.toStdString();
    const QString lone(QChar(0xD800));
    EXPECT_EQ(escapeLinkComponent(lone), lone);
}

TEST(LinkCommands, WindowsAndNotifyOpenTheirLinksInTheBackground) {
    struct Case {
        bool notify;
        QStringList words;
        QString link;
    };
    const Case cases[] = {
        {false, {"focus", "right"}, "vantrel://windows/focus/right"},
        {false, {"search", "notes/2024 & more"}, "vantrel://windows/search/notes%2F2024%20%26%20more"},
        {false, {"a b"}, "vantrel://windows/a b"}, // the command word goes as typed
        {true, {}, "vantrel://notify?text=Done"},
        {true, {"Build done?"}, "vantrel://notify?text=Build%20done%3F"},
        {true, {"build", "done"}, "vantrel://notify?text=build"},
    };
    for (const Case& c : cases) {
        CommandWorld world;
        world.openStatus = 3;
        const CommandContext context = world.context();
        const int status = c.notify ? runNotifyCommand(c.words, context) : runWindowsCommand(c.words, context);
        EXPECT_EQ(status, 3) << "the open tool's status is the command's";
        ASSERT_EQ(world.opened.size(), 1u);
        EXPECT_EQ(world.opened[0], QStringList({"-g", c.link}));
    }
    CommandWorld world;
    EXPECT_EQ(runWindowsCommand({}, world.context()), 0);
    EXPECT_EQ(world.usagePrinted, 1);
    EXPECT_TRUE(world.opened.empty());

    CommandContext noOpen = world.context();
    noOpen.runOpen = nullptr;
    EXPECT_EQ(openLinkInApp("vantrel://notify", noOpen), 1);
}

TEST(LinkCommands, SendLinkToAppMapsEveryOutcome) {
    struct Case {
        const char* what;
        AutomationClient::Outcome outcome;
        int status;
        QByteArray out, err;
    };
    const Case cases[] = {
        {"accepted", AutomationClient::Outcome::answered(Json{{"ok", true}}), 0, "Thanks.\n", ""},
        {"refused with a reason", AutomationClient::Outcome::answered(Json{{"ok", false}, {"error", "Not allowed."}}), 1, "",
         "Not allowed.\n"},
        {"refused without one", AutomationClient::Outcome::answered(Json{{"ok", "yes"}}), 1, "", "Vantrel said no.\n"},
        {"unreachable", AutomationClient::Outcome(AutomationClient::Kind::unreachable), 1, "",
         "Vantrel isn't running, and couldn't be opened.\n"},
        {"no answer", AutomationClient::Outcome(AutomationClient::Kind::noAnswer), 1, "", "Vantrel didn't answer.\n"},
    };
    for (const Case& c : cases) {
        CommandWorld world;
        world.reply = [&](const Json&) { return c.outcome; };
        EXPECT_EQ(sendLinkToApp("vantrel://battery/topup", "Thanks.", world.context()), c.status) << c.what;
        EXPECT_EQ(world.out, c.out) << c.what;
        EXPECT_EQ(world.err, c.err) << c.what;
    }
}
