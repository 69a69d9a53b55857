#pragma once

#include "platform/displays/display_server.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

// How the window tools treat one display. Stored as its raw value.
enum class DisplayMode { off, snapping, strip };

inline constexpr std::array<DisplayMode, 3> allDisplayModes{DisplayMode::off, DisplayMode::snapping, DisplayMode::strip};

QString rawValue(DisplayMode mode);
std::optional<DisplayMode> displayModeFromRawValue(const QString& raw);
// Encodes as the raw value; decoding any other string (or a non-string) throws.
void to_json(nlohmann::json& j, const DisplayMode& mode);
void from_json(const nlohmann::json& j, DisplayMode& mode);

// The mode of a display from per-display settings keyed by display UUID:
// a display without an entry, or without a UUID, counts as snapping.
DisplayMode displayModeFor(const std::map<QString, DisplayMode>& modes, const std::optional<QString>& displayUUID);

// Lookups on the screen list; each reads the list afresh. Screen frames are
// in screen coordinates (origin bottom-left of the primary screen, y up).
namespace screens {

// The display UUID string (upper-case, 36 characters) of a screen.
std::optional<QString> displayUUID(const DisplayServer& displays, const Screen& screen);
// The first connected screen with that UUID.
std::optional<Screen> withDisplayUUID(const DisplayServer& displays, const QString& uuid);
// The first screen whose frame contains the point, edges included.
std::optional<Screen> containing(const DisplayServer& displays, QPointF point);
// The screen showing most of the rectangle (ties: the earlier screen), else
// the screen containing its centre, else the main screen.
std::optional<Screen> best(const DisplayServer& displays, const QRectF& rect);
// UUIDs of all connected screens, sorted.
QStringList displayUUIDs(const DisplayServer& displays);

} // namespace screens

// Converts a rectangle between accessibility and screen coordinates (either way).
QRectF flippedRect(const DisplayServer& displays, const QRectF& rect);

// A screen's stable id: its display UUID, else "screen-" and its display number.
// The key of reserved-space registries.
QString stableScreenID(const DisplayServer& displays, const Screen& screen);

// The number of connected displays, for views that show per-display choices.
class ConnectedDisplays final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ConnectedDisplays(DisplayServer& displays, QObject* parent = nullptr);
    ~ConnectedDisplays() override;

    int count() const { return m_count; }

Q_SIGNALS:
    void countChanged(int count);

private:
    DisplayServer& m_displays;
    DisplayObserverId m_observer = 0;
    int m_count = 0;
};

} // namespace vantrel
