#pragma once

// The stored model of App Shortcuts: the settings with their ordered
// bindings, each binding's app, behaviour and scope.

#include "kit/services/shortcuts/key_combo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace vantrel {

class UserDefaults;

enum class HotkeyBehavior { openOrFocus, toggleHide, returnToPrevious };

QString rawValue(HotkeyBehavior behavior);
std::optional<HotkeyBehavior> hotkeyBehaviorFromRaw(const QString& raw);
// In the order of the behaviour picker.
std::vector<HotkeyBehavior> allHotkeyBehaviors();

// In which frontmost apps a shortcut is active.
struct HotkeyScope {
    enum class Kind { everywhere, onlyIn, exceptIn };
    Kind kind = Kind::everywhere;
    QStringList bundleIDs; // onlyIn / exceptIn

    static HotkeyScope everywhere() { return {}; }
    static HotkeyScope onlyIn(QStringList ids) { return {Kind::onlyIn, std::move(ids)}; }
    static HotkeyScope exceptIn(QStringList ids) { return {Kind::exceptIn, std::move(ids)}; }

    // Active for this frontmost app (none: no frontmost identifier).
    bool admits(const std::optional<QString>& frontmostBundleID) const;
    // Some frontmost app admits both.
    bool overlaps(const HotkeyScope& other) const;

    bool operator==(const HotkeyScope& other) const {
        return kind == other.kind && (kind == Kind::everywhere || bundleIDs == other.bundleIDs);
    }
};

// The app of a binding, remembered three ways so it is found again after it moves.
struct AppTarget {
    QString bundleID;
    QString path;
    QString name;
    std::optional<QByteArray> bookmark;

    // A target for the app bundle at `path`; none when it has no identifier.
    static std::optional<AppTarget> fromAppPath(const QString& path);

    bool operator==(const AppTarget&) const = default;
};

// The name shown for an app bundle's path: its file name without ".app".
QString appDisplayName(const QString& path);

struct AppBinding {
    QUuid id = QUuid::createUuid();
    AppTarget target;
    KeyCombo shortcut;
    HotkeyBehavior behavior = HotkeyBehavior::openOrFocus;
    bool opensWindowIfNeeded = false;
    HotkeyScope scope;
    bool isEnabled = true;

    bool operator==(const AppBinding&) const = default;
};

struct AppHotkeysSettings {
    static constexpr const char* kKey = "appHotkeysSettings";
    // Where stored bytes that could not be read are kept before the first save.
    static constexpr const char* kUnreadableKey = "appHotkeysSettings.unreadable";

    bool isPaused = false;
    std::vector<AppBinding> bindings;

    bool operator==(const AppHotkeysSettings&) const = default;

    // The stored settings; defaults when none or unreadable. Bytes stored
    // that are no settings object at all are handed back in `unreadable`.
    static AppHotkeysSettings load(const UserDefaults& defaults, std::optional<QByteArray>* unreadable = nullptr);
    void save(UserDefaults& defaults) const;

    QByteArray encode() const;
    // None when the bytes are no JSON object.
    static std::optional<AppHotkeysSettings> decode(const QByteArray& bytes);
};

} // namespace vantrel
