#pragma once

#include <QString>
#include <optional>

namespace vantrel {

// Makes the desktop hand vantrel:// links to this app, as registering the app
// with the system's launch services would on a Mac: a desktop entry for the
// app in the user's applications folder, and the app as the default handler
// of the link scheme in the user's mimeapps.list (other entries untouched).
class UrlSchemeRegistration {
public:
    UrlSchemeRegistration(QString applicationsFolder, QString mimeAppsFile, QString executablePath);

    // $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME/mimeapps.list.
    static QString defaultApplicationsFolder();
    static QString defaultMimeAppsFile();

    static constexpr const char* kScheme = "x-scheme-handler/vantrel";
    static constexpr const char* kEntryName = "vantrel.desktop";

    QString entryPath() const;
    // The entry written for the executable.
    QString entryText() const;

    // Writes what is missing or different; nothing when all is in place.
    // The error's text on failure.
    std::optional<QString> registerScheme();
    bool isRegistered() const;

    // mimeapps.list with the scheme's default set to our entry.
    static QString withDefaultHandler(const QString& mimeApps);

private:
    QString m_applications;
    QString m_mimeApps;
    QString m_executable;
};

} // namespace vantrel
