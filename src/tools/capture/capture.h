#pragma once

// The capture tool's public types: what the menu bar reads of the
// screenshots, the screen recorder and the capture hub. Types only until the
// tool's stores land here.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace vantrel {

// The screenshot kinds of the capture buttons.
enum class CaptureMode : std::uint8_t { area, window, fullScreen };

// The capture bar's modes.
enum class CaptureBarMode : std::uint8_t { screenshot, record, scrolling };

// The screen recorder's current take, as the surfaces read it.
struct RecordingSession {
    enum class Phase : std::uint8_t { countdown, failed, preparing, recording, paused, finalizing, completed, cancelled };

    Phase phase = Phase::preparing;
    double elapsed = 0; // seconds recorded so far

    // Recording or paused.
    bool isRecording() const { return phase == Phase::recording || phase == Phase::paused; }
    bool isPaused() const { return phase == Phase::paused; }
    // Counting down, preparing, recording, paused or finalizing.
    bool isActive() const {
        return phase == Phase::countdown || phase == Phase::preparing || isRecording() || phase == Phase::finalizing;
    }
    bool operator==(const RecordingSession&) const = default;
};

// One capture of the capture library: a screenshot or a recording.
struct CaptureItem {
    enum class Kind : std::uint8_t { screenshot, recording };

    QString id;
    Kind kind = Kind::screenshot;
    // A recording's title, or a screenshot's when it has one.
    std::optional<QString> title;
    // A screenshot's picture file; a recording's folder.
    QUrl url;
    // "Screenshot", "Scrolling Screenshot", "Webpage", "Video" or "GIF".
    QString kindLabel;

    bool isRecording() const { return kind == Kind::recording; }
    bool operator==(const CaptureItem&) const = default;
};

} // namespace vantrel
