#pragma once

#include <QObject>
#include <memory>
#include <vector>

namespace vantrel {

class ToolSeam;

// A tool's one entry point, declared in its public header: creates its
// store, joins the app through the seam and hands the store to the app.
using ToolJoin = std::unique_ptr<QObject> (*)(ToolSeam& seam);

// Every built tool, in the application object's creation order.
const std::vector<ToolJoin>& toolList();

} // namespace vantrel
