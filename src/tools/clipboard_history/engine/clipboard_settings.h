#pragma once

#include "kit/services/shortcuts/key_combo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vantrel {

class UserDefaults;

struct ClipboardSettings {
    enum class Separator : std::uint8_t { newLine, blankLine, space, comma, tab };

    bool isOn = true;
    std::optional<KeyCombo> shortcut = defaultShortcut();
    bool shortcutCleared = false;
    bool keepsText = true;
    bool keepsImages = true;
    bool keepsFiles = true;
    bool recognizesImageText = true;
    bool copiesScreenshots = true;
    bool skipsMarkedItems = true;
    QStringList excludedApps = defaultExcludedApps();
    std::optional<QDateTime> pausedUntil;
    std::int64_t maxItems = 500;
    std::int64_t maxAgeDays = 30;
    std::int64_t maxItemMB = 20;
    std::int64_t maxImageStorageMB = 500;
    bool showsSourceApp = true;
    bool showsNumbers = true;
    Separator combineSeparator = Separator::newLine;
    bool pastesDirectly = true;

    bool operator==(const ClipboardSettings&) const = default;

    static constexpr const char* kDefaultsKey = "clipboardHistory.settings";
    // Above this a number of megabytes no longer fits a byte count.
    static constexpr std::int64_t kMaxMegabytes = 8'796'093'022'207;

    static KeyCombo defaultShortcut();
    static QStringList defaultExcludedApps();
    static ClipboardSettings defaults() { return {}; }

    // Every stored field that decodes is kept; one that doesn't takes its
    // default alone. Sizes are clamped so their byte counts fit.
    static ClipboardSettings decode(const QByteArray& stored);
    static ClipboardSettings load(const UserDefaults& defaults);
    QByteArray encode() const;
    void save(UserDefaults& defaults) const;

    // The byte limits of one representation and of the unpinned images.
    std::int64_t itemByteLimit() const;
    std::int64_t imageByteBudget() const;
    std::optional<KeyCombo> effectiveShortcut() const { return shortcutCleared ? std::nullopt : shortcut; }
};

QString rawValue(ClipboardSettings::Separator separator);
std::optional<ClipboardSettings::Separator> separatorFromRaw(const QString& raw);
// The text placed between two joined texts.
QString separatorText(ClipboardSettings::Separator separator);

} // namespace vantrel
