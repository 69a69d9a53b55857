#pragma once

#include <QString>
#include <optional>

namespace vantrel {

// The system's registration of the main app as an item that opens at login.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // Nothing on success; the error's description on failure.
    virtual std::optional<QString> registerMainApp() = 0;
    virtual std::optional<QString> unregisterMainApp() = 0;
    // Whether the app is registered to open at login now.
    virtual bool isRegistered() const = 0;
};

// Linux's own form of a login item: a freedesktop autostart entry
// ("<autostart folder>/vantrel.desktop") that starts the executable.
class XdgAutostartLoginItems final : public LoginItemService {
public:
    XdgAutostartLoginItems(QString autostartFolder, QString executablePath);

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
    static QString defaultAutostartFolder();

    QString entryPath() const;

    std::optional<QString> registerMainApp() override;
    std::optional<QString> unregisterMainApp() override;
    bool isRegistered() const override;

    // The desktop entry's Exec value for one program path: quoted so that
    // blanks, quotes, dollars and percent signs reach the program unchanged.
    static QString execValue(const QString& executablePath);

private:
    QString m_folder;
    QString m_executable;
};

} // namespace vantrel
