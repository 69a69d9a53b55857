#include "model/permissions/app_permission.h"

#include <map>

namespace vantrel {

namespace {

struct PermissionInfo {
    const char* raw;
    const char* title;
    const char* symbol;
    std::optional<ToolID> tint;
    const char* anchor; // nullptr: no security pane anchor
};

const PermissionInfo& infoOf(AppPermission permission) {
    static const std::array<PermissionInfo, kAppPermissionCount> table{{
        {"accessibility", "Accessibility", "accessibility", ToolID::windowSnapping, "Privacy_Accessibility"},
        {"screenRecording", "Screen & System Audio Recording", "rectangle.dashed.badge.record", ToolID::capture,
         "Privacy_ScreenCapture"},
        {"systemAudio", "System Audio Recording", "waveform.badge.mic", ToolID::audioSwitcher, "Privacy_ScreenCapture"},
        {"inputMonitoring", "Input Monitoring", "keyboard", ToolID::keyboardSounds, "Privacy_ListenEvent"},
        {"fullDiskAccess", "Full Disk Access", "internaldrive", ToolID::diskCleanup, "Privacy_AllFiles"},
        {"calendar", "Calendars", "calendar", ToolID::menuBarCalendar, "Privacy_Calendars"},
        {"reminders", "Reminders", "checklist", ToolID::notchHub, "Privacy_Reminders"},
        {"notifications", "Notifications", "bell.badge", std::nullopt, nullptr},
        {"microphone", "Microphone", "mic", ToolID::audioSwitcher, "Privacy_Microphone"},
        {"camera", "Camera", "camera", ToolID::screenShareShield, "Privacy_Camera"},
        {"speech", "Speech Recognition", "waveform", ToolID::textSnippets, "Privacy_SpeechRecognition"},
        {"automation", "Automation (Music and Spotify)", "gearshape.2", ToolID::notchHub, "Privacy_Automation"},
        {"batteryHelper", "Battery Care Helper", "battery.100percent.bolt", ToolID::batteryCare, nullptr},
    }};
    return table[static_cast<std::size_t>(permission)];
}

using P = AppPermission;

} // namespace

const std::array<AppPermission, kAppPermissionCount>& allAppPermissions() {
    static const std::array<AppPermission, kAppPermissionCount> all{
        P::accessibility, P::screenRecording, P::systemAudio, P::inputMonitoring, P::fullDiskAccess,
        P::calendar,      P::reminders,       P::notifications, P::microphone,    P::camera,
        P::speech,        P::automation,      P::batteryHelper,
    };
    return all;
}

QString rawValue(AppPermission permission) { return QString::fromLatin1(infoOf(permission).raw); }

std::optional<AppPermission> appPermissionFromRawValue(const QString& raw) {
    for (AppPermission p : allAppPermissions())
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

QString title(AppPermission permission) { return QString::fromUtf8(infoOf(permission).title); }
QString symbol(AppPermission permission) { return QString::fromLatin1(infoOf(permission).symbol); }
std::optional<ToolID> tintTool(AppPermission permission) { return infoOf(permission).tint; }

QString explanation(AppPermission permission) {
    const bool captureHeldBack = isUnreleased(ToolID::capture);
    switch (permission) {
    case P::accessibility:
        return QStringLiteral("Move and resize other apps' windows, read their menus, and post keys and clicks for "
                              "snapping, gestures, snippets and more.");
    case P::screenRecording:
        return captureHeldBack
                   ? QStringLiteral("See what's on screen, for window previews and for choosing what to share.")
                   : QStringLiteral("See what's on screen, for screenshots, recordings, copying text, picking colours "
                                    "and window previews.");
    case P::systemAudio:
        return QStringLiteral("Change each app's volume, output and sound in Audio Control. Nothing is recorded or "
                              "saved.");
    case P::inputMonitoring:
        return QStringLiteral("Hear which keys you press (never what you type), so Keyboard Sounds can play along.");
    case P::fullDiskAccess:
        return QStringLiteral("Look in every folder of your home folder, so Disk Cleanup finds everything it can "
                              "clean.");
    case P::calendar: return QStringLiteral("Show your events and meeting links in the notch and Widget Dock.");
    case P::reminders:
        return QStringLiteral("Show your reminders, add new ones and mark them done, in the notch and Widget Dock.");
    case P::notifications:
        return QStringLiteral("Tell you when a timer ends, the battery needs you, or an AI session needs you.");
    case P::microphone:
        return captureHeldBack
                   ? QStringLiteral("Record your keyboard's sound for Keyboard Sounds.")
                   : QStringLiteral("Record your voice in Capture's recordings, or your keyboard's sound for Keyboard "
                                    "Sounds.");
    case P::camera: return QStringLiteral("Show your camera in Capture's recordings.");
    case P::speech: return QStringLiteral("Turn what you say in a recording into captions, on your Mac.");
    case P::automation: return QStringLiteral("Play, pause and skip in Music and Spotify from the notch.");
    case P::batteryHelper:
        return QStringLiteral("Stop charging at a limit, which only a small helper running as administrator can do.");
    }
    return {};
}

bool needsRelaunch(AppPermission permission) {
    return permission == P::screenRecording || permission == P::inputMonitoring;
}

std::optional<QUrl> settingsURL(AppPermission permission) {
    if (permission == P::notifications)
        return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension"));
    const char* anchor = infoOf(permission).anchor;
    if (!anchor) return std::nullopt;
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") +
                QString::fromLatin1(anchor));
}

const std::vector<PermissionNeed>& permissionNeeds(ToolID tool) {
    auto R = [](P p, const char* reason) { return PermissionNeed{p, true, QString::fromUtf8(reason)}; };
    auto o = [](P p, const char* reason) { return PermissionNeed{p, false, QString::fromUtf8(reason)}; };
    static const std::map<ToolID, std::vector<PermissionNeed>> table{
        {ToolID::diskCleanup,
         {R(P::fullDiskAccess, "Scans every folder, including Mail, Safari and Messages caches.")}},
        {ToolID::fileConverter, {o(P::notifications, "Says when a Finder or watched-folder conversion is done.")}},
        {ToolID::capture,
         {R(P::screenRecording, "Captures and records the screen."), o(P::microphone, "Records your voice."),
          o(P::camera, "Shows your camera."), o(P::speech, "Makes captions from what you say."),
          o(P::notifications, "Reminders to tidy old captures.")}},
        {ToolID::textFromScreen, {R(P::screenRecording, "Reads text on screen. Files work without it.")}},
        {ToolID::colorPicker,
         {o(P::screenRecording, "Freezes the screen for the loupe. Without it, macOS's own picker is used.")}},
        {ToolID::screenRuler, {o(P::screenRecording, "Finds edges and gaps, and the loupe.")}},
        {ToolID::notchHub,
         {o(P::calendar, "Shows your next meeting."), o(P::reminders, "Shows and adds reminders in Today."),
          o(P::automation, "Controls Music and Spotify."), o(P::notifications, "Timers ending and AI limit alerts.")}},
        {ToolID::widgetDock,
         {o(P::calendar, "Shows your events in the Calendar widget."),
          o(P::reminders, "Shows your reminders in the Reminders widget."),
          o(P::notifications, "A break reminder as a notification too, if you choose it."),
          o(P::accessibility, "Keeps maximised and tiled windows clear of the dock (Reserve screen space).")}},
        {ToolID::menuBarOrganizer,
         {R(P::accessibility, "Moves menu bar items between groups."),
          o(P::screenRecording, "Shows pictures of the items.")}},
        {ToolID::menuBarStats, {o(P::notifications, "Alerts when a reading crosses a limit.")}},
        {ToolID::menuBarCalendar,
         {o(P::calendar, "Shows your events. The month and clocks work without it."),
          o(P::notifications, "Reminds you before meetings.")}},
        {ToolID::windowSnapping,
         {R(P::accessibility, "Moves and resizes windows."), o(P::screenRecording, "Live pictures in Fill the Rest.")}},
        {ToolID::scrollingWindows,
         {R(P::accessibility, "Arranges windows on the strip."),
          o(P::screenRecording, "Live pictures in the overview.")}},
        {ToolID::windowSwitcher,
         {R(P::accessibility, "Switches to the exact window, not just the app."),
          o(P::screenRecording, "Shows pictures of each window.")}},
        {ToolID::clipboardHistory,
         {o(P::accessibility, "Pastes into the app you were in. Without it, items are copied.")}},
        {ToolID::textSnippets, {R(P::accessibility, "Expands abbreviations as you type.")}},
        {ToolID::shortcutCheatSheet, {R(P::accessibility, "Reads apps' menus and notices ⌘ being held.")}},
        {ToolID::keyboardSounds,
         {R(P::inputMonitoring, "Hears key presses (never what you type)."),
          o(P::microphone, "Records your own keyboard's sound.")}},
        {ToolID::keyboardCleanMode,
         {R(P::accessibility, "Blocks the keyboard and trackpad while you wipe them."),
          o(P::notifications, "Reminds you to clean.")}},
        {ToolID::mouseFixes, {R(P::accessibility, "Changes scrolling and clicks.")}},
        {ToolID::middleClick, {R(P::accessibility, "Changes scrolling and clicks.")}},
        {ToolID::gestures, {R(P::accessibility, "Posts volume and brightness keys.")}},
        {ToolID::cursorSpotlight,
         {o(P::inputMonitoring,
            "Shows the keys you press, if you turn that on. The halo, spotlight and clicks need nothing.")}},
        {ToolID::hyperKey, {o(P::accessibility, "Caps Lock as Hyper (⌃⌥⇧⌘). Remapping other keys needs nothing.")}},
        {ToolID::displayControl, {o(P::accessibility, "Lets the brightness and volume keys control monitors.")}},
        {ToolID::audioSwitcher,
         {o(P::systemAudio, "Each app's own volume, output and equaliser. Switching devices needs nothing.")}},
        {ToolID::screenShareShield,
         {o(P::screenRecording, "The share window needs it to show the windows you choose. Prepare Desktop needs no "
                                "permission.")}},
        {ToolID::keepAwake, {o(P::notifications, "Tells you when an AI session needs you or ends its turn.")}},
        {ToolID::batteryCare,
         {R(P::batteryHelper, "Stops charging at your limit."), o(P::notifications, "Alerts for low, hot or full."),
          o(P::calendar, "Tops up before trips in your calendar.")}},
        {ToolID::autoQuit, {o(P::accessibility, "Checks for unsaved changes before quitting.")}},
    };
    static const std::vector<PermissionNeed> none;
    auto it = table.find(tool);
    return it == table.end() ? none : it->second;
}

std::optional<QString> permissionScope(ToolID tool, AppPermission permission) {
    if (tool == ToolID::screenShareShield && permission == P::screenRecording)
        return QStringLiteral("Share Window only");
    return std::nullopt;
}

} // namespace vantrel
