#include "app/tool_list.h"

#include "tools/auto_quit/auto_quit.h"
#include "tools/cursor_spotlight/cursor_spotlight.h"
#include "tools/keep_awake/keep_awake.h"

// Each tool's public header, one line each, in creation order.

namespace vantrel {

const std::vector<ToolJoin>& toolList() {
    // One line per tool, in creation order: `&joinKeepAwake,`.
    static const std::vector<ToolJoin> list = {
        &joinKeepAwake,
        &joinAutoQuit,
        &joinCursorSpotlight,
    };
    return list;
}

} // namespace vantrel
