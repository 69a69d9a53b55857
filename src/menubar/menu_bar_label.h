#pragma once

// The tray item's picture: the recording status, the app's mark (or the
// Keep Awake cup) and, when asked for, the battery level and charge state.

#include "menubar/menu_bar_sources.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <optional>

class QSystemTrayIcon;

namespace vantrel {

class ToolReader;
enum class ColorScheme;

// The symbol before the battery percent, for "percent and state".
QString batteryStateSymbol(bool chargingStopped, bool isPluggedIn, bool isCharging);

struct MenuBarLabelState {
    // The app's own mark, drawn by the label.
    static inline const QString appIcon = QStringLiteral("MenuBarIcon");

    struct Recording {
        QString symbol;
        std::optional<QString> elapsed;
        bool operator==(const Recording&) const = default;
    };
    struct Battery {
        std::optional<QString> symbol;
        QString text;
        bool operator==(const Battery&) const = default;
    };

    std::optional<Recording> recording;
    QString mark; // "cup.and.saucer.fill" or appIcon
    std::optional<Battery> battery;

    static MenuBarLabelState read(const ToolReader& directory, const MenuBarSources& sources);
    // "Vantrel", then what the picture tells in words.
    QString toolTip() const;
    bool operator==(const MenuBarLabelState&) const = default;
};

// Draws the label's row, 22 points high, 3 points between items.
QPixmap renderMenuBarLabel(const MenuBarLabelState& state, ColorScheme scheme, qreal devicePixelRatio = 1.0);

class MenuBarLabel : public QObject {
    Q_OBJECT
public:
    // `openMainWindow` opens (or brings forward) the main window; the label
    // installs it with the navigator each time it is shown.
    MenuBarLabel(ToolReader& directory, const MenuBarSources& sources, std::function<void()> openMainWindow,
                 QObject* parent = nullptr);

    const MenuBarLabelState& state() const { return m_state; }
    QIcon icon() const;
    QString toolTip() const { return m_state.toolTip(); }

    // The tray icon that shows the label; it follows every change.
    void attach(QSystemTrayIcon* tray);
    // The label came on screen.
    void shown();

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void apply();

    ToolReader& m_directory;
    const MenuBarSources& m_sources;
    std::function<void()> m_openMainWindow;
    MenuBarLabelState m_state;
    QPointer<QSystemTrayIcon> m_tray;
};

} // namespace vantrel
