#include "app/tool_list.h"

#include "tools/clipboard_history/clipboard_history.h"

// Each tool's public header, one line each, in creation order.

namespace vantrel {

const std::vector<ToolJoin>& toolList() {
    // One line per tool, in creation order: `&joinKeepAwake,`.
    static const std::vector<ToolJoin> list = {
        &joinClipboardHistory,
    };
    return list;
}

} // namespace vantrel
