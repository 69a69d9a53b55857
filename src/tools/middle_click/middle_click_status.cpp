#include "tools/middle_click/middle_click_status.h"

#include "kit/base/clock.h"

#include <QLocale>
#include <cmath>

namespace vantrel {

std::optional<MiddleClickConflict> chooseConflict(const MiddleClickFacts& f) {
    if (f.settings.gesture == MiddleClickGesture::tap && f.native.lookUpByTap) return MiddleClickConflict::lookUp;
    if (f.settings.gesture == MiddleClickGesture::press && f.native.threeFingerDrag) return MiddleClickConflict::threeFingerDrag;
    if (f.voiceOverIsOn && !f.settings.worksWithVoiceOver) return MiddleClickConflict::voiceOver;
    return std::nullopt;
}

MiddleClickStatus chooseStatus(const MiddleClickFacts& f, const QDateTime& now) {
    using K = MiddleClickStatus::Kind;
    MiddleClickStatus s;
    if (!f.settings.isOn) return {K::off};
    if (!f.hasTouchInterface) return {K::unavailable};
    if (!f.hasTrackpad) return {K::noTrackpad};
    if (f.settings.pausedUntil && *f.settings.pausedUntil > now) {
        s.kind = K::paused;
        if (!isDistantFuture(*f.settings.pausedUntil)) s.until = f.settings.pausedUntil;
        return s;
    }
    if (!f.hasAccess) return {K::noAccess};
    if (auto c = chooseConflict(f)) {
        s.kind = K::conflict;
        s.conflict = *c;
        return s;
    }
    s.kind = K::held;
    if (f.isSuspended) s.reason = QStringLiteral("during a keyboard clean");
    else if (f.locked) s.reason = QStringLiteral("while the Mac is locked");
    else if (f.asleep) s.reason = QStringLiteral("while the Mac is asleep");
    else return {K::active};
    return s;
}

QString MiddleClickStatus::text(MiddleClickGesture gesture, const QDateTime& now) const {
    switch (kind) {
    case Kind::conflict:
        switch (conflict) {
        case MiddleClickConflict::lookUp: return QStringLiteral("Waiting: macOS uses a three-finger tap for Look Up");
        case MiddleClickConflict::threeFingerDrag: return QStringLiteral("Waiting: three-finger drag uses the same fingers");
        case MiddleClickConflict::voiceOver: return QStringLiteral("Waiting: VoiceOver is on");
        }
        break;
    case Kind::paused: {
        if (!until) return QStringLiteral("Paused");
        const QDateTime local = until->toLocalTime();
        const QLocale locale;
        QString when = locale.toString(local.time(), QLocale::ShortFormat);
        if (local.date() != now.toLocalTime().date())
            when = locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ") + when;
        return QStringLiteral("Paused until ") + when;
    }
    case Kind::held: return QStringLiteral("Paused ") + reason;
    case Kind::off: return QStringLiteral("Off");
    case Kind::unavailable: return QStringLiteral("Unavailable on this version of macOS");
    case Kind::noTrackpad: return QStringLiteral("No trackpad connected");
    case Kind::noAccess: return QStringLiteral("Needs Accessibility to click for you");
    case Kind::active:
        return gesture == MiddleClickGesture::tap ? QStringLiteral("On · Three-finger tap") : QStringLiteral("On · Three-finger press");
    }
    return {};
}

QString millisecondsText(double seconds) {
    return QString::number(std::llround(seconds * 1000)) + QStringLiteral(" ms");
}

QString explanation(TapCancel cancel, const TapStats& stats, const TapThresholds& t) {
    auto mm = [](double v) { return QString::asprintf("%.1f mm", v); };
    auto sec = [](double v) { return QString::asprintf("%.2f s", v); };
    switch (cancel) {
    case TapCancel::fourthFinger: return QStringLiteral("Not a tap: a fourth finger touched.");
    case TapCancel::moved:
        if (t.yieldAtWidthFraction)
            return QStringLiteral("Not a tap: your fingers moved ") + mm(stats.movementMM) +
                   QStringLiteral(". While Scrolling Windows swipes with three fingers, a tap has to stay still enough not to start a swipe.");
        return QStringLiteral("Not a tap: your fingers moved ") + mm(stats.movementMM) + QStringLiteral(". Up to ") +
               mm(t.maxMovementMM) + QStringLiteral(" counts, so drags and swipes stay drags and swipes.");
    case TapCancel::tooSlow:
        return QStringLiteral("Not a tap: your fingers stayed down ") + sec(stats.duration) + QStringLiteral(". Up to ") +
               sec(t.maxDuration) + QStringLiteral(" counts.");
    case TapCancel::landedApart:
        return QStringLiteral("Not a tap: the third finger landed ") + millisecondsText(stats.landingSpread) +
               QStringLiteral(" after the first. Up to ") + millisecondsText(t.landingWindow) + QStringLiteral(" counts.");
    case TapCancel::fingerReturned: return QStringLiteral("Not a tap: a finger touched again while the others were lifting.");
    case TapCancel::pressed:
        return QStringLiteral("Not a tap: the trackpad was pressed down. Choose Three-Finger Press to middle-click with a press.");
    case TapCancel::dataGap: return QStringLiteral("Not a tap: the trackpad stopped sending touches for a moment.");
    }
    return {};
}

QString sentText(MiddleClickGesture gesture, const std::optional<QString>& appName) {
    const QString word = gesture == MiddleClickGesture::tap ? QStringLiteral("tap") : QStringLiteral("press");
    if (appName) return QStringLiteral("Middle click sent to %1 (three-finger %2).").arg(*appName, word);
    return QStringLiteral("Middle click sent (three-finger %1).").arg(word);
}

QString notSentText(const MiddleClickDrop& drop, const QString& appName) {
    switch (drop.kind) {
    case MiddleClickDropKind::excluded: return QStringLiteral("Not sent: Middle Click is off in ") + appName + QStringLiteral(".");
    case MiddleClickDropKind::uncertainTarget:
        return QStringLiteral("Not sent: Vantrel couldn't tell which app is under the pointer, so it left the tap alone.");
    case MiddleClickDropKind::late: return QStringLiteral("Not sent: your Mac was busy and the click would have arrived late.");
    case MiddleClickDropKind::noAccess: return QStringLiteral("Not sent: Accessibility was turned off.");
    case MiddleClickDropKind::pressed: return QStringLiteral("Not sent: the trackpad was pressed.");
    }
    return {};
}

} // namespace vantrel
