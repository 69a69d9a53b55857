#include "shell/tool_directory_bridge.h"

#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "shell/shell_view_test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace vantrel::testing;

TEST(ToolDirectoryBridgeTest, AnswersWhatTheDirectoryAnswers) {
    ShellFixture f;
    AppNavigator navigator;
    ToolDirectory::Members members;
    members.navigator = &navigator;
    members.permissions = f.permissions.get();
    members.appSettings = &f.appSettings;
    members.clock = &f.loop.clock();
    members.machine.hasTrackpad = [] { return false; };
    members.machine.readsBattery = [] { return true; };
    ToolDirectory directory(members);
    bool on = true;
    ToolHooks hooks;
    hooks.isOn = [&] { return on; };
    hooks.setOn = [&](bool value) { on = value; };
    directory.registerTool(ToolID::keyboardSounds, hooks);

    ToolDirectoryBridge bridge(directory);
    QSignalSpy spy(&bridge, &ShellDirectory::changed);
    EXPECT_TRUE(bridge.isAvailable(ToolID::keyboardSounds));
    EXPECT_FALSE(bridge.isAvailable(ToolID::clipboardHistory)); // no store built: offered nowhere
    EXPECT_FALSE(bridge.isAvailable(ToolID::colorPicker));
    EXPECT_EQ(bridge.visibleTools(), directory.visibleTools());
    EXPECT_EQ(bridge.isOn(ToolID::keyboardSounds), true);
    bridge.setOn(false, ToolID::keyboardSounds);
    EXPECT_FALSE(on);
    bridge.setOn(true, ToolID::keyboardSounds);

    const std::vector<ToolIssue> theirs = directory.issues(ToolID::keyboardSounds);
    const std::vector<ShellIssue> ours = bridge.issues(ToolID::keyboardSounds);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].text, theirs[i].text);
        EXPECT_EQ(ours[i].permission, theirs[i].kind.permissionValue());
    }
    directory.trackpadsChanged();
    EXPECT_GE(spy.count(), 1);
}

} // namespace
} // namespace vantrel
