#pragma once

// Auto Quit's configuration: which apps are hidden or asked to quit after
// how long unused, grouped in profiles, and what may stop a quit.

#include <QDateTime>
#include "kit/base/clock.h"
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

class UserDefaults;


QString newIdentifier(); // upper-case UUID text

struct AppIdentity {
    QString bundleID;
    QString name;
    std::optional<QString> path;
    bool operator==(const AppIdentity&) const = default;

    // The folder that holds the app bundle, by its display name.
    std::optional<QString> folderName() const;
    // From a bundle on disk (an "Info.plist" with an identifier); none without one.
    static std::optional<AppIdentity> fromBundle(const QString& bundlePath);
};

enum class RuleAction { keepOpen, hide, quit };
enum class UnknownFallback { skip, hide };
enum class AfterBreak { restart, carryOn };

QString rawValue(RuleAction action);
QString rawValue(UnknownFallback fallback);
QString rawValue(AfterBreak afterBreak);

struct AutoQuitRule {
    QString id;
    AppIdentity app;
    RuleAction action = RuleAction::hide;
    std::int64_t idleMinutes = 15;
    bool isEnabled = true;
    UnknownFallback unknownFallback = UnknownFallback::skip;
    bool operator==(const AutoQuitRule&) const = default;

    static AutoQuitRule forApp(const AppIdentity& app);
};

struct AutoQuitProfile {
    QString id;
    QString name;
    std::vector<AutoQuitRule> rules;
    bool operator==(const AutoQuitProfile&) const = default;
};

struct Protections {
    bool playingAudio = true;
    bool usingMicrophone = true;
    bool keepingAwake = true;
    bool unsavedChanges = false;
    bool operator==(const Protections&) const = default;
    bool any() const { return playingAudio || usingMicrophone || keepingAwake || unsavedChanges; }
};

struct AutoQuitSettings {
    static constexpr const char* kKey = "autoQuitSettings";
    // Where bytes that could not be decoded are set aside before the first save.
    static constexpr const char* kUnreadableKey = "autoQuitSettings.unreadable";

    bool isOn = false;
    std::vector<AutoQuitProfile> profiles;
    QString activeProfileID;
    std::vector<QString> alwaysKeepOpen;
    Protections protections;
    AfterBreak afterBreak = AfterBreak::restart;
    std::optional<QDateTime> pausedUntil;
    std::map<QString, QDateTime> snoozes;
    bool operator==(const AutoQuitSettings&) const = default;

    static AutoQuitSettings defaults();
    // Tolerant: anything that is not a JSON object gives the defaults.
    static AutoQuitSettings decode(const QByteArray& bytes);
    QByteArray encode() const;

    // Whatever is stored, valid settings. `unreadable` receives the stored
    // bytes when they could not be decoded.
    static AutoQuitSettings load(const UserDefaults& defaults, std::optional<QByteArray>* unreadable = nullptr);
    void save(UserDefaults& defaults) const;

    const AutoQuitProfile& activeProfile() const;
    AutoQuitProfile& activeProfile();
    std::optional<AutoQuitRule> rule(const QString& bundleID) const;
    bool isPaused() const { return pausedUntil.has_value(); }
    bool isKeptOpen(const QString& bundleID) const;
};

// Minutes as seconds; saturates instead of wrapping.
double minutesDuration(std::int64_t minutes);
// `date` plus `minutes`; a result past the distant future (or an overflow)
// is the distant future.
QDateTime addMinutesSaturating(const QDateTime& date, std::int64_t minutes);
// "1m", "15m", "1h", "1h 30m": hours and minutes, zero units dropped.
QString durationText(std::int64_t minutes);

} // namespace vantrel
