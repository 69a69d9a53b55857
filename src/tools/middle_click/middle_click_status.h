#pragma once

#include "tools/middle_click/middle_click_engine.h"

#include <QDateTime>

namespace vantrel {

enum class MiddleClickConflict { lookUp, threeFingerDrag, voiceOver };

struct MiddleClickStatus {
    enum class Kind { conflict, paused, held, off, unavailable, noTrackpad, noAccess, active };
    Kind kind = Kind::off;
    MiddleClickConflict conflict = MiddleClickConflict::lookUp;
    std::optional<QDateTime> until; // paused
    QString reason;                 // held
    bool operator==(const MiddleClickStatus&) const = default;
    // `now` decides whether a pause end falls on today.
    QString text(MiddleClickGesture gesture, const QDateTime& now) const;
};

struct MiddleClickTry {
    QDateTime date;
    QString text;
    bool succeeded = false;
    bool operator==(const MiddleClickTry&) const = default;
};

// What the status is chosen from.
struct MiddleClickFacts {
    MiddleClickSettings settings;
    bool hasTouchInterface = true;
    bool hasTrackpad = true;
    bool hasAccess = true;
    NativeGestures native;
    bool voiceOverIsOn = false;
    bool isSuspended = false;
    bool locked = false;  // locked or another user's session
    bool asleep = false;  // system or displays asleep
};

std::optional<MiddleClickConflict> chooseConflict(const MiddleClickFacts& facts);
MiddleClickStatus chooseStatus(const MiddleClickFacts& facts, const QDateTime& now);

QString millisecondsText(double seconds);
QString explanation(TapCancel cancel, const TapStats& stats, const TapThresholds& thresholds);
QString sentText(MiddleClickGesture gesture, const std::optional<QString>& appName);
QString notSentText(const MiddleClickDrop& drop, const QString& appName);

} // namespace vantrel
