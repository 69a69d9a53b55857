#include "model/permissions/app_permission.h"
#include "kit/ui/symbols.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using P = AppPermission;

struct PermissionRow {
    P permission;
    const char* raw;
    const char* title;
    const char* symbol;
    std::optional<ToolID> tint;
    const char* url; // "" for none
    bool relaunch;
};

const char* kSecurity = "x-apple.systempreferences:com.apple.preference.security?";

TEST(AppPermission, TableOfTexts) {
    const std::vector<PermissionRow> rows{
        {P::accessibility, "accessibility", "Accessibility", "accessibility", ToolID::windowSnapping,
         "Privacy_Accessibility", false},
        {P::screenRecording, "screenRecording", "Screen & System Audio Recording", "rectangle.dashed.badge.record",
         ToolID::capture, "Privacy_ScreenCapture", true},
        {P::systemAudio, "systemAudio", "System Audio Recording", "waveform.badge.mic", ToolID::audioSwitcher,
         "Privacy_ScreenCapture", false},
        {P::inputMonitoring, "inputMonitoring", "Input Monitoring", "keyboard", ToolID::keyboardSounds,
         "Privacy_ListenEvent", true},
        {P::fullDiskAccess, "fullDiskAccess", "Full Disk Access", "internaldrive", ToolID::diskCleanup,
         "Privacy_AllFiles", false},
        {P::calendar, "calendar", "Calendars", "calendar", ToolID::menuBarCalendar, "Privacy_Calendars", false},
        {P::reminders, "reminders", "Reminders", "checklist", ToolID::notchHub, "Privacy_Reminders", false},
        {P::notifications, "notifications", "Notifications", "bell.badge", std::nullopt, "*", false},
        {P::microphone, "microphone", "Microphone", "mic", ToolID::audioSwitcher, "Privacy_Microphone", false},
        {P::camera, "camera", "Camera", "camera", ToolID::screenShareShield, "Privacy_Camera", false},
        {P::speech, "speech", "Speech Recognition", "waveform", ToolID::textSnippets, "Privacy_SpeechRecognition",
         false},
        {P::automation, "automation", "Automation (Music and Spotify)", "gearshape.2", ToolID::notchHub,
         "Privacy_Automation", false},
        {P::batteryHelper, "batteryHelper", "Battery Care Helper", "battery.100percent.bolt", ToolID::batteryCare, "",
         false},
    };
    ASSERT_EQ(rows.size(), allAppPermissions().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(allAppPermissions()[i], r.permission); // listing order
        EXPECT_EQ(rawValue(r.permission), QString::fromLatin1(r.raw));
        EXPECT_EQ(appPermissionFromRawValue(QString::fromLatin1(r.raw)), r.permission);
        EXPECT_EQ(title(r.permission), QString::fromUtf8(r.title));
        EXPECT_EQ(symbol(r.permission), QString::fromLatin1(r.symbol));
        EXPECT_EQ(tintTool(r.permission), r.tint);
        EXPECT_EQ(needsRelaunch(r.permission), r.relaunch);
        EXPECT_FALSE(explanation(r.permission).isEmpty());
        auto url = settingsURL(r.permission);
        if (QString::fromLatin1(r.url).isEmpty()) {
            EXPECT_FALSE(url.has_value());
        } else if (QString::fromLatin1(r.url) == u"*") {
            ASSERT_TRUE(url);
            EXPECT_EQ(url->toString(), "x-apple.systempreferences:com.apple.Notifications-Settings.extension");
        } else {
            ASSERT_TRUE(url);
            EXPECT_EQ(url->toString(), QString::fromLatin1(kSecurity) + QString::fromLatin1(r.url));
        }
    }
    EXPECT_FALSE(appPermissionFromRawValue("Accessibility"));
}

TEST(AppPermission, TintsAreTheToolColours) {
    const std::vector<std::pair<P, std::uint32_t>> cases{
        {P::accessibility, 0x0D3F9E}, {P::screenRecording, 0x1A68EA}, {P::systemAudio, 0xC2306A},
        {P::inputMonitoring, 0x765900}, {P::fullDiskAccess, 0x248A3D}, {P::calendar, 0xC4161C},
        {P::reminders, 0x0B1430},      {P::microphone, 0xC2306A},     {P::camera, 0x00707F},
        {P::speech, 0x7D4CDB},         {P::automation, 0x0B1430},     {P::batteryHelper, 0x248A3D},
    };
    for (auto [permission, rgb] : cases) {
        auto tool = tintTool(permission);
        ASSERT_TRUE(tool) << rawValue(permission).toStdString();
        EXPECT_EQ(info(*tool).color, rgb) << rawValue(permission).toStdString();
    }
}

TEST(AppPermission, ExplanationsFollowTheHeldBackCaptureTool) {
    ASSERT_TRUE(isUnreleased(ToolID::capture));
    EXPECT_EQ(explanation(P::screenRecording),
              "See what's on screen, for window previews and for choosing what to share.");
    EXPECT_EQ(explanation(P::microphone), "Record your keyboard's sound for Keyboard Sounds.");
}

TEST(PermissionNeeds, ToolTable) {
    using N = PermissionNeed;
    EXPECT_EQ(permissionNeeds(ToolID::batteryCare),
              (std::vector<N>{{P::batteryHelper, true, "Stops charging at your limit."},
                              {P::notifications, false, "Alerts for low, hot or full."},
                              {P::calendar, false, "Tops up before trips in your calendar."}}));
    EXPECT_EQ(permissionNeeds(ToolID::textSnippets),
              (std::vector<N>{{P::accessibility, true, "Expands abbreviations as you type."}}));
    EXPECT_EQ(permissionNeeds(ToolID::clipboardHistory),
              (std::vector<N>{
                  {P::accessibility, false, "Pastes into the app you were in. Without it, items are copied."}}));
    EXPECT_EQ(permissionNeeds(ToolID::hyperKey).at(0).reason,
              "Caps Lock as Hyper (⌃⌥⇧⌘). Remapping other keys needs nothing.");
    EXPECT_EQ(permissionNeeds(ToolID::capture).size(), 5u);
    EXPECT_EQ(permissionNeeds(ToolID::widgetDock).size(), 4u);
    for (ToolID none : {ToolID::windowManager, ToolID::mouseAndCursor, ToolID::commandBar, ToolID::fileShelf,
                        ToolID::appHotkeys})
        EXPECT_TRUE(permissionNeeds(none).empty()) << rawValue(none).toStdString();
}

TEST(PermissionNeeds, RequiredNeedsOfEveryTool) {
    // Which tools cannot work at all without a permission decides their issues.
    std::map<ToolID, std::vector<P>> required;
    for (ToolID tool : allTools())
        for (const auto& need : permissionNeeds(tool))
            if (need.isRequired) required[tool].push_back(need.permission);
    const std::map<ToolID, std::vector<P>> expected{
        {ToolID::diskCleanup, {P::fullDiskAccess}},      {ToolID::capture, {P::screenRecording}},
        {ToolID::textFromScreen, {P::screenRecording}},  {ToolID::menuBarOrganizer, {P::accessibility}},
        {ToolID::windowSnapping, {P::accessibility}},    {ToolID::scrollingWindows, {P::accessibility}},
        {ToolID::windowSwitcher, {P::accessibility}},    {ToolID::textSnippets, {P::accessibility}},
        {ToolID::shortcutCheatSheet, {P::accessibility}}, {ToolID::keyboardSounds, {P::inputMonitoring}},
        {ToolID::keyboardCleanMode, {P::accessibility}}, {ToolID::mouseFixes, {P::accessibility}},
        {ToolID::middleClick, {P::accessibility}},       {ToolID::gestures, {P::accessibility}},
        {ToolID::batteryCare, {P::batteryHelper}},
    };
    EXPECT_EQ(required, expected);
}

TEST(PermissionNeeds, OnlyTheShieldHasAScope) {
    EXPECT_EQ(permissionScope(ToolID::screenShareShield, P::screenRecording), "Share Window only");
    EXPECT_FALSE(permissionScope(ToolID::screenShareShield, P::accessibility));
    EXPECT_FALSE(permissionScope(ToolID::windowSnapping, P::screenRecording));
}

} // namespace
} // namespace vantrel

// The permission rows draw these symbols; each needs a form of its own.
TEST(AppPermission, EverySymbolHasItsOwnForm) {
    for (vantrel::AppPermission permission : vantrel::allAppPermissions())
        EXPECT_TRUE(vantrel::hasDrawnSymbol(vantrel::symbol(permission))) << vantrel::symbol(permission).toStdString();
}
