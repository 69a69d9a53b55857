#pragma once

// The platform bundle: references to every facility of the machine, handed
// to stores and engines at construction. No global access. Which backend
// stands behind each (the desktop or the simulated Mac) is chosen once, in
// platform/host. Each area adds its facility here as it lands; tests fill
// only what they use.

namespace vantrel {

class MainLoop;
class UserDefaults;
class Places;

struct Platform {
    MainLoop* loop = nullptr;
    UserDefaults* defaults = nullptr;
    Places* places = nullptr;
    class ProcessRunner* processes = nullptr;
    class RunningApplications* runningApplications = nullptr;
    class Alerts* alerts = nullptr;
    class HidRegistry* hidRegistry = nullptr;
    class BluetoothReport* bluetoothReport = nullptr;
    class SessionEvents* sessionEvents = nullptr;
    class UpdateFramework* updateFramework = nullptr;
    class DisplayServer* displays = nullptr;
    class WindowServer* windowServer = nullptr;
    class AccessibilityTree* accessibility = nullptr;
    class EventTaps* eventTaps = nullptr;
    class HotKeyService* hotKeys = nullptr;
    class KeyboardLayouts* keyboardLayouts = nullptr;
    class LoginItemService* loginItems = nullptr;
    class FolderAccess* folderAccess = nullptr;
    class CodeSignatures* codeSignatures = nullptr;
    class SystemPermissions* permissions = nullptr;
    class NotificationCenter* notifications = nullptr;
    class MetadataService* metadata = nullptr;
    class PictureRecognition* pictureRecognition = nullptr;
    class PowerSources* power = nullptr;
    class SystemProfile* systemProfile = nullptr;
    class ResponsibleProcess* responsibleProcess = nullptr;
    class Workspace* workspace = nullptr;
    class ProcessTable* processTable = nullptr;
    class AudioProcessObjects* audioProcesses = nullptr;
    class PointerMonitor* pointer = nullptr;
    class CursorControl* cursor = nullptr;
    class WorkspaceNotices* workspaceNotices = nullptr;
    class AudioHardware* audio = nullptr;
    class LaunchServices* launchServices = nullptr;
    // The system settings' panes (Sound …).
    class SettingsPanes* settingsPanes = nullptr;
    class HotCorners* hotCorners = nullptr;
    // iPhones and iPads over the device framework; none where there is none.
    class MobileDevices* mobileDevices = nullptr;
    // The private multitouch framework; none where the system has none.
    class MultitouchFramework* multitouch = nullptr;
    class PreferenceDomains* preferenceDomains = nullptr;
    class Pasteboard* pasteboard = nullptr;
    class ScreenCapture* screenCapture = nullptr;
    // The system's colour sampler; none where the desktop offers none.
    class ColorSampler* colorSampler = nullptr;
    class Volumes* volumes = nullptr;
    class Trash* trash = nullptr;
    class MIDIService* midi = nullptr;
    class ChargeHelperService* chargeHelper = nullptr;
    class ChargeAuthorizations* chargeAuthorizations = nullptr;
    class SavePanel* savePanel = nullptr;
    // The user's calendars; none where the desktop offers none.
    class CalendarStore* calendar = nullptr;
};

} // namespace vantrel
