#pragma once

// Auto Quit: hides apps, or asks them to quit the normal way, once they have
// gone unused for longer than their rule allows.

#include <memory>

class QObject;

namespace vantrel {

class ToolSeam;

std::unique_ptr<QObject> joinAutoQuit(ToolSeam& seam);

} // namespace vantrel
