#include "app/tool_list.h"

#include "tools/app_hotkeys/app_hotkeys.h"
#include "tools/audio_switcher/audio_switcher.h"
#include "tools/auto_quit/auto_quit.h"
#include "tools/battery_care/battery_care.h"
#include "tools/color_picker/color_picker.h"
#include "tools/cursor_spotlight/cursor_spotlight.h"
#include "tools/gestures/gestures.h"
#include "tools/middle_click/middle_click.h"
#include "tools/clipboard_history/clipboard_history.h"
#include "tools/command_bar/command_bar.h"
#include "tools/disk_cleanup/disk_cleanup.h"
#include "tools/keep_awake/keep_awake.h"

// Each tool's public header, one line each, in creation order.

namespace vantrel {

const std::vector<ToolJoin>& toolList() {
    // One line per tool, in creation order: `&joinKeepAwake,`.
    static const std::vector<ToolJoin> list = {
        // Right after the directory: the catalogue reads every other tool through it.
        &joinCommandBar,
        &joinKeepAwake,
        &joinAutoQuit,
        &joinBatteryCare,
        &joinColorPicker,
        &joinAppHotkeys,
        &joinCursorSpotlight,
        &joinGestures,
        &joinMiddleClick,
        &joinClipboardHistory,
        &joinDiskCleanup,
        &joinAudioSwitcher,
    };
    return list;
}

} // namespace vantrel
