#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace vantrel {

// Typed durations ("25", "90s", "1,5h", "keep awake 2 hours") shared by the
// typed commands, the Command Bar's sample and the notch hub's timers.
namespace DurationParser {

// Seconds for a whole text that is a duration of at most 24 hours.
std::optional<double> seconds(const QString& text);
// A leading text and the duration at the end ("awake 1h" -> "awake", 3600).
std::optional<std::pair<QString, double>> split(const QString& text);
// "30 seconds", "2 minutes", "1 hour 30 minutes".
QString label(double seconds);

} // namespace DurationParser

} // namespace vantrel
