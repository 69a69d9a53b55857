#include "platform/system/login_item_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

XdgAutostartLoginItems::XdgAutostartLoginItems(QString autostartFolder, QString executablePath)
    : m_folder(std::move(autostartFolder)), m_executable(std::move(executablePath)) {}

QString XdgAutostartLoginItems::defaultAutostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItems::entryPath() const { return m_folder + QStringLiteral("/vantrel.desktop"); }

QString XdgAutostartLoginItems::execValue(const QString& executablePath) {
    // Inside double quotes the entry format wants ", `, $ and \ escaped with
    // a backslash; the value as a whole is a string, so each backslash is
    // written twice again. "%" starts a field code and is doubled.
    QString quoted;
    for (QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')) {
            quoted += QStringLiteral("\\\\") + c;
        } else if (c == QLatin1Char('\\')) {
            quoted += QStringLiteral("\\\\\\\\");
        } else if (c == QLatin1Char('%')) {
            quoted += QStringLiteral("%%");
        } else {
            quoted += c;
        }
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QString> XdgAutostartLoginItems::registerMainApp() {
    if (m_executable.isEmpty() || !QFileInfo(m_executable).isAbsolute()) {
        return QStringLiteral("The app's location is not known, so it cannot open at login.");
    }
    if (m_executable.contains(QLatin1Char('\n')) || m_executable.contains(QLatin1Char('\r'))) {
        return QStringLiteral("The app's location cannot be used to open it at login.");
    }
    if (!QDir().mkpath(m_folder)) {
        return QStringLiteral("The folder “%1” could not be created.").arg(m_folder);
    }
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Vantrel\n"
                                            "Exec=%1\n"
                                            "X-GNOME-Autostart-enabled=true\n"
                                            "Hidden=false\n"
                                            "NoDisplay=true\n")
                                 .arg(execValue(m_executable))
                                 .toUtf8();
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItems::unregisterMainApp() {
    QFile file(entryPath());
    // Not registered: there is nothing to undo.
    if (!QFileInfo(entryPath()).isSymLink() && !file.exists()) return std::nullopt;
    if (!file.remove()) return file.errorString();
    return std::nullopt;
}

bool XdgAutostartLoginItems::isRegistered() const { return QFileInfo::exists(entryPath()); }

} // namespace vantrel
