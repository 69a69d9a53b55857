#include "app/tool_list.h"

#include "tools/disk_cleanup/disk_cleanup.h"

// Each tool's public header, one line each, in creation order.

namespace vantrel {

const std::vector<ToolJoin>& toolList() {
    // One line per tool, in creation order: `&joinKeepAwake,`.
    static const std::vector<ToolJoin> list = {
        &joinDiskCleanup,
    };
    return list;
}

} // namespace vantrel
