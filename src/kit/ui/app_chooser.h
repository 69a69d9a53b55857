#pragma once

// The panel that lets the user pick applications: bundles under the
// Applications folder, several at once only when asked.

#include <QDialog>
#include <optional>

class QListWidget;
class QPushButton;

namespace vantrel {

// The bundle identifier in a bundle's Contents/Info.plist, if it has one.
std::optional<QString> bundleIdentifierOf(const QString& bundlePath);

class AppChooserDialog : public QDialog {
    Q_OBJECT
public:
    AppChooserDialog(const QString& applicationsFolder, bool multiple, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* confirmButton() const { return m_confirm; }
    // The chosen bundles' identifiers in the panel's order; bundles without one are skipped.
    QStringList chosenBundleIDs() const;

private:
    QListWidget* m_list;
    QPushButton* m_confirm;
};

// Runs the panel modally; empty when cancelled.
QStringList chooseAppBundleIDs(const QString& applicationsFolder, bool multiple, QWidget* parent = nullptr);

} // namespace vantrel
