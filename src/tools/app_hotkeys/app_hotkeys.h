#pragma once

// App Shortcuts: global shortcuts that open an app, bring it forward, hide
// it or go back to the app the user came from.

#include <memory>

class QObject;

namespace vantrel {

class ToolSeam;

std::unique_ptr<QObject> joinAppHotkeys(ToolSeam& seam);

} // namespace vantrel
