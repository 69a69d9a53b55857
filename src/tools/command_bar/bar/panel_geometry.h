#pragma once

// Where the Command Bar's panel opens and how the panel reads keys, in the
// Mac's screen coordinates (origin bottom left, y upwards). Pure.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::CommandBarGeometry {

// The panel's top edge for a visible frame.
double top(const QRectF& visible);
QRectF panelFrame(double contentHeight, double top, const QRectF& visible);
double estimatedHeight(int rows, bool hasFile, bool hasMessage);

struct Screen {
    QRectF frame;
    QRectF visible;
};
// The screen of the front window's centre (bounds with top-left origin, y
// downwards), else the one under the pointer, else the main one, else the first.
// -1 without screens.
int targetScreen(const std::vector<Screen>& screens, const std::optional<QRectF>& frontWindowBounds,
                 const std::optional<QPointF>& pointer, int mainScreen);

enum class KeyAction : std::uint8_t { none, up, down, escape, run, reveal, number, openPage };
struct KeyResult {
    KeyAction action = KeyAction::none;
    int number = 0;
    bool consumed() const { return action != KeyAction::none; }
};
// `flags` are the Mac's modifier bits; only shift, control, option and command count.
KeyResult keyAction(std::uint16_t keyCode, std::uint64_t flags, const QString& characters);

} // namespace vantrel::CommandBarGeometry
