#pragma once

#include <QString>
#include <optional>

namespace vantrel {

// Puts the `vantrel` command on the user's path: a symbolic link
// ~/.local/bin/vantrel to the app's executable. A link in /usr/local/bin is
// recognised but never written.
class CommandInstaller {
public:
    static constexpr const char* kSystemLink = "/usr/local/bin/vantrel";

    // `executablePath`: the app's executable as stored in the link (links not resolved).
    CommandInstaller(QString home, QString executablePath, QString systemLink = QString::fromLatin1(kSystemLink));

    // This process's home folder and executable.
    static CommandInstaller forThisProcess();
    static QString ownExecutablePath();

    QString linkPath() const;
    bool isInstalled() const;
    // None on success, else the failure ready to show.
    std::optional<QString> install() const;
    // The link at `path` stores exactly the executable path as its destination.
    bool pointsHere(const QString& path) const;

    const QString& executablePath() const { return m_executable; }
    const QString& systemLink() const { return m_systemLink; }
    const QString& home() const { return m_home; }

private:
    QString m_home;
    QString m_executable;
    QString m_systemLink;
};

} // namespace vantrel
