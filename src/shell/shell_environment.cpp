#include "shell/shell_environment.h"

#include "model/settings/app_settings_store.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace vantrel {

namespace {
// Messages can carry paths and system texts: never let them be read as markup.
void setPlainInformativeText(QMessageBox& box, const QString& text) {
    box.setInformativeText(text);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}
} // namespace

bool ShellDialogs::ask(QWidget* parent, const ConfirmationRequest& request) const {
    if (confirm) return confirm(parent, request);
    QMessageBox box(QMessageBox::Warning, request.title, request.title, QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    setPlainInformativeText(box, request.message);
    QPushButton* yes = box.addButton(request.button, request.destructive ? QMessageBox::DestructiveRole
                                                                         : QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == yes;
}

void ShellDialogs::tell(QWidget* parent, const QString& title, const QString& message) const {
    if (alert) {
        alert(parent, title, message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    setPlainInformativeText(box, message);
    box.exec();
}

bool ShellEnvironment::reopen() const {
    if (!startNewCopy || !startNewCopy()) return false;
    if (quit) quit();
    return true;
}

ViewEnvironment ShellEnvironment::kit() const {
    ViewEnvironment env;
    if (AppSettingsStore* store = appSettings) {
        QPointer<AppSettingsStore> guard(store);
        env.appSettings = FavouritesAccess{
            [guard](ToolID tool) { return guard && guard->isFavourite(tool); },
            [guard](ToolID tool) {
                if (guard) guard->toggleFavourite(tool);
            },
            QPointer<QObject>(store)};
    }
    auto open = openPage;
    if (open) env.openPage = [open](ToolID tool) { open(SidebarItem::tool(tool)); };
    env.toast = toast;
    env.tabMemory = tabMemory;
    env.relaunch = Relauncher{startNewCopy, quit};
    return env;
}

} // namespace vantrel
