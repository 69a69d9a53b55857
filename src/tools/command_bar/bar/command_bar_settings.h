#pragma once

#include "kit/services/shortcuts/key_combo.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace vantrel {

class UserDefaults;

// The Command Bar's stored settings, under "commandBar.settings".
struct CommandBarSettings {
    static constexpr const char* kDefaultsKey = "commandBar.settings";
    // ⌃⌥⌘Space.
    static KeyCombo defaultShortcut() { return KeyCombo{49, 0x1C0000, QStringLiteral("Space")}; }

    bool isOn = true;
    std::optional<KeyCombo> shortcut = defaultShortcut();
    bool findsApps = true;
    bool findsSnippets = true;
    bool findsClipboard = true;
    bool findsAudioDevices = true;
    bool findsNotchPanels = true;
    bool findsFiles = false;
    QStringList fileFolders{QStringLiteral("~/Downloads"), QStringLiteral("~/Desktop"), QStringLiteral("~/Documents")};
    bool readsPictureText = true;
    bool recognisesPictures = true;

    // Each field decodes on its own; a stored shortcut replaces the default
    // whole (null or one that doesn't decode: none).
    static CommandBarSettings decode(const QByteArray& bytes);
    QByteArray encode() const;
    static CommandBarSettings load(const UserDefaults& defaults);
    void save(UserDefaults& defaults) const;

    // The folders as absolute, clean paths, "~" expanded to `home`.
    QStringList folderURLs(const QString& home) const;

    bool operator==(const CommandBarSettings&) const = default;
};

} // namespace vantrel
