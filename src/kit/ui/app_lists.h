#pragma once

// Apps by bundle identifier: their icons (cached for the whole run), names,
// chips, and the popover that edits a list of them.

#include "kit/ui/widgets.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>

class QVBoxLayout;

namespace vantrel {

// What the desktop knows about apps and files.
class AppLookup {
public:
    virtual ~AppLookup() = default;
    // The path of the application with this bundle identifier, if one is known.
    virtual std::optional<QString> applicationPath(const QString& bundleID) const = 0;
    // The file manager's display name of a file or bundle.
    virtual QString displayName(const QString& path) const = 0;
    // The icon of a file or bundle.
    virtual QImage icon(const QString& path) const = 0;
};

// The workspace on this machine: icons from the desktop's file icons, names
// from the file system, apps found by `findApplication` (bundle identifier to path).
class DesktopAppLookup final : public AppLookup {
public:
    explicit DesktopAppLookup(std::function<std::optional<QString>(const QString&)> findApplication)
        : m_find(std::move(findApplication)) {}
    std::optional<QString> applicationPath(const QString& bundleID) const override {
        return m_find ? m_find(bundleID) : std::nullopt;
    }
    QString displayName(const QString& path) const override;
    QImage icon(const QString& path) const override;

private:
    std::function<std::optional<QString>(const QString&)> m_find;
};

// The workspace icon of a path, cached by path (at most 5000 entries).
QImage cachedFileIcon(const AppLookup& workspace, const QString& path);
// Drops the cache (tests).
void clearFileIconCache();
// The app's name with every ".app" removed, or the identifier itself when the app is unknown.
QString appDisplayName(const AppLookup& workspace, const QString& bundleID);
// The app's icon at 16 × 16 points; none when the app is unknown. The cached image is never resized.
std::optional<QPixmap> smallAppIcon(const AppLookup& workspace, const QString& bundleID);

// List edits of the app-list popover.
// Appends each chosen identifier not yet in the list, in the chosen order.
QStringList appendingApps(QStringList list, const QStringList& chosen);
// Removes every entry equal to the identifier.
QStringList removingApp(QStringList list, const QString& bundleID);
// Whether the row at `index` is preceded by a divider (its identifier differs from the first one).
bool rowHasDivider(const QStringList& list, int index);

class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(const AppLookup& workspace, const QString& bundleID, double size, QWidget* parent = nullptr);
    bool isEmpty() const { return m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    double m_size;
};

class AppChip : public QWidget {
    Q_OBJECT
public:
    AppChip(const AppLookup& workspace, const QString& bundleID, QWidget* parent = nullptr);
    TextLabel* nameLabel() const { return m_name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_name;
};

// Shows and edits a caller's list of apps; keeps no copy of it.
class AppListPopover : public QFrame {
    Q_OBJECT
public:
    // `chooseApps(multiple)` runs the app chooser and returns the chosen identifiers.
    AppListPopover(const AppLookup& workspace, const QString& title, const QString& detail,
                   const Binding<QStringList>& bundleIDs, std::function<QStringList(bool)> chooseApps,
                   QWidget* parent = nullptr);
    void refresh();
    KitButton* addButton() const { return m_add; }
    std::vector<KitButton*> removeButtons() const;
    int dividerCount() const;

private:
    const AppLookup& m_workspace;
    Binding<QStringList> m_list;
    std::function<QStringList(bool)> m_choose;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    KitButton* m_add;
};

} // namespace vantrel
