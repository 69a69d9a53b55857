#include "platform/system/url_scheme_registration.h"

#include "platform/system/login_item_service.h"

#include "kit/base/checked_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

namespace vantrel {

namespace {

QString xdgFolder(const char* variable, const QString& fallback) {
    QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) folder = QDir::homePath() + fallback;
    return folder;
}

// The text of a file this may rewrite: empty when there is none; nothing when
// something other than a regular file of sane size is there, which is then
// left alone rather than replaced.
constexpr qint64 kTextFileLimit = 4 * 1024 * 1024;

Result<QString, QString> readText(const QString& path) {
    const auto read = readOutsideFile(path, kTextFileLimit, FollowLinks::yes);
    if (read) return QString::fromUtf8(read.value());
    if (read.error().problem == OutsideFileProblem::missing) return QString();
    return fail(QStringLiteral("%1 was left alone: %2.").arg(path, read.error().reason));
}

std::optional<QString> writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

UrlSchemeRegistration::UrlSchemeRegistration(QString applicationsFolder, QString mimeAppsFile, QString executablePath)
    : m_applications(std::move(applicationsFolder)), m_mimeApps(std::move(mimeAppsFile)),
      m_executable(std::move(executablePath)) {}

QString UrlSchemeRegistration::defaultApplicationsFolder() {
    return xdgFolder("XDG_DATA_HOME", "/.local/share") + "/applications";
}

QString UrlSchemeRegistration::defaultMimeAppsFile() {
    return xdgFolder("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list";
}

QString UrlSchemeRegistration::entryPath() const { return m_applications + "/" + kEntryName; }

QString UrlSchemeRegistration::entryText() const {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantrel\n"
                          "Comment=Small tools for every day\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "Categories=Utility;\n"
                          "MimeType=%2;\n")
        .arg(XdgAutostartLoginItems::execValue(m_executable), QString::fromLatin1(kScheme));
}

QString UrlSchemeRegistration::withDefaultHandler(const QString& mimeApps) {
    const QString line = QString::fromLatin1(kScheme) + "=" + kEntryName;
    QStringList lines = mimeApps.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    int section = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == "[Default Applications]") {
            section = i;
            break;
        }
    }
    if (section < 0) {
        if (!lines.isEmpty()) lines << QString();
        lines << "[Default Applications]" << line;
        return lines.join('\n') + "\n";
    }
    int end = section + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith('[')) ++end;
    for (int i = section + 1; i < end; ++i) {
        if (lines[i].trimmed().startsWith(QString::fromLatin1(kScheme) + "=")) {
            lines[i] = line;
            return lines.join('\n') + "\n";
        }
    }
    // After the section's last entry, before any blank lines that end it.
    int at = end;
    while (at > section + 1 && lines[at - 1].trimmed().isEmpty()) --at;
    lines.insert(at, line);
    return lines.join('\n') + "\n";
}

std::optional<QString> UrlSchemeRegistration::registerScheme() {
    // A line break in the app's location would end the Exec line and let the
    // rest of the path add lines of its own to the entry.
    const bool unusable = m_executable.isEmpty() || std::any_of(m_executable.cbegin(), m_executable.cend(), [](QChar c) {
                              return c.unicode() < 0x20 || c.unicode() == 0x7F;
                          });
    if (unusable) return QStringLiteral("The app's location can't be written into a desktop entry.");
    const auto entry = readText(entryPath());
    if (!entry) return entry.error();
    if (entry.value() != entryText()) {
        if (auto error = writeText(entryPath(), entryText())) return error;
    }
    const auto current = readText(m_mimeApps);
    if (!current) return current.error();
    const QString wanted = withDefaultHandler(current.value());
    if (current.value() != wanted) {
        if (auto error = writeText(m_mimeApps, wanted)) return error;
    }
    return std::nullopt;
}

bool UrlSchemeRegistration::isRegistered() const {
    const auto current = readText(m_mimeApps);
    const auto entry = readText(entryPath());
    return current && entry && entry.value() == entryText() && withDefaultHandler(current.value()) == current.value();
}

} // namespace vantrel
