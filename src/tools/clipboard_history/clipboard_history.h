#pragma once

// Clipboard History: what the user copies, kept by rule and found again.

#include <QObject>
#include <memory>

namespace vantrel {

class ToolSeam;

std::unique_ptr<QObject> joinClipboardHistory(ToolSeam& seam);

} // namespace vantrel
