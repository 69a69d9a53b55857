#include "tools/command_bar/bar/command_bar_settings.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"

#include <QDir>

namespace vantrel {

using json::Json;
using json::read;
using json::parse;
using json::dump;

CommandBarSettings CommandBarSettings::decode(const QByteArray& bytes) {
    CommandBarSettings s;
    if (bytes.isEmpty()) return s;
    const auto parsed = parse(bytes);
    if (!parsed || !parsed->is_object()) return s;
    const Json& o = *parsed;
    read(o, "isOn", s.isOn);
    if (o.contains("shortcut")) {
        s.shortcut.reset();
        const Json& value = o["shortcut"];
        if (value.is_object()) {
            try {
                s.shortcut = value.get<KeyCombo>();
            } catch (...) {
                s.shortcut.reset();
            }
        }
    }
    read(o, "findsApps", s.findsApps);
    read(o, "findsSnippets", s.findsSnippets);
    read(o, "findsClipboard", s.findsClipboard);
    read(o, "findsAudioDevices", s.findsAudioDevices);
    read(o, "findsNotchPanels", s.findsNotchPanels);
    read(o, "findsFiles", s.findsFiles);
    if (o.contains("fileFolders") && o["fileFolders"].is_array()) {
        QStringList folders;
        bool allText = true;
        for (const Json& entry : o["fileFolders"]) {
            if (!entry.is_string()) {
                allText = false;
                break;
            }
            folders << QString::fromStdString(entry.get<std::string>());
        }
        if (allText) s.fileFolders = folders;
    }
    read(o, "readsPictureText", s.readsPictureText);
    read(o, "recognisesPictures", s.recognisesPictures);
    return s;
}

QByteArray CommandBarSettings::encode() const {
    Json folders = Json::array();
    for (const QString& f : fileFolders) folders.push_back(f.toStdString());
    Json o = {{"isOn", isOn},
              {"shortcut", shortcut ? Json(*shortcut) : Json(nullptr)},
              {"findsApps", findsApps},
              {"findsSnippets", findsSnippets},
              {"findsClipboard", findsClipboard},
              {"findsAudioDevices", findsAudioDevices},
              {"findsNotchPanels", findsNotchPanels},
              {"findsFiles", findsFiles},
              {"fileFolders", folders},
              {"readsPictureText", readsPictureText},
              {"recognisesPictures", recognisesPictures}};
    return dump(o);
}

CommandBarSettings CommandBarSettings::load(const UserDefaults& defaults) {
    return decode(defaults.data(QString::fromLatin1(kDefaultsKey)));
}

void CommandBarSettings::save(UserDefaults& defaults) const {
    defaults.setValue(QString::fromLatin1(kDefaultsKey), encode());
}

QStringList CommandBarSettings::folderURLs(const QString& home) const {
    QStringList out;
    for (const QString& entry : fileFolders) {
        QString path = entry;
        if (path == QStringLiteral("~")) path = home;
        else if (path.startsWith(QStringLiteral("~/"))) path = home + path.mid(1);
        out << QDir::cleanPath(QDir(home).absoluteFilePath(path));
    }
    return out;
}

} // namespace vantrel
