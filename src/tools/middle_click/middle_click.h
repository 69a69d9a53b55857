#pragma once

#include <QObject>
#include <memory>

namespace vantrel {

class ToolSeam;

// Middle Click: a three-finger tap or press on a trackpad as a centre click.
std::unique_ptr<QObject> joinMiddleClick(ToolSeam& seam);

} // namespace vantrel
