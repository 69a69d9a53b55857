#include "platform/alerts/qt_alerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vantrel {

std::unique_ptr<QMessageBox> QtAlerts::makeMessageBox(const AlertRequest& request) {
    auto box = std::make_unique<QMessageBox>();
    box->setObjectName(QStringLiteral("alert"));
    switch (request.style) {
    case AlertStyle::informational: box->setIcon(QMessageBox::Information); break;
    case AlertStyle::warning: box->setIcon(QMessageBox::Warning); break;
    case AlertStyle::critical: box->setIcon(QMessageBox::Critical); break;
    }
    box->setWindowTitle(QString());
    box->setText(request.messageText);
    box->setInformativeText(request.informativeText);
    const QStringList buttons = alertButtons(request);
    QPushButton* escape = nullptr;
    for (int i = 0; i < buttons.size(); ++i) {
        // One role for all keeps Qt from reordering the buttons.
        QPushButton* button = box->addButton(buttons[i], QMessageBox::ActionRole);
        button->setProperty("alertIndex", i);
        if (i == 0) box->setDefaultButton(button);
        if (buttons[i] == QLatin1String("Cancel")) escape = button;
    }
    if (!escape && buttons.size() == 1) escape = qobject_cast<QPushButton*>(box->buttons().value(0));
    if (escape) box->setEscapeButton(escape);
    return box;
}

int QtAlerts::runModal(const AlertRequest& request) {
    // Without a GUI application (command-line mode) a dialog cannot exist:
    // say it on standard error and take the default answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return ScriptedAlerts(true).runModal(request);
    auto box = makeMessageBox(request);
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    if (!clicked) return 0; // closed another way: the default answer
    return clicked->property("alertIndex").toInt();
}

} // namespace vantrel
