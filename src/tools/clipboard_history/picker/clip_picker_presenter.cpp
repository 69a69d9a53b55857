#include "tools/clipboard_history/picker/clip_picker_presenter.h"

#include "kit/services/shortcuts/qt_key_translation.h"
#include "kit/ui/clip_picker_panel.h"
#include "kit/ui/floating_panel.h"
#include "platform/permissions/system_permissions.h"
#include "platform/windows/window_server.h"
#include "tools/clipboard_history/engine/paste_target.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"
#include "tools/clipboard_history/picker/clip_picker_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <memory>

namespace vantrel {

std::optional<QPointF> targetWindowTopLeft(const WindowServer* windows, const std::optional<PasteTarget>& target) {
    if (!windows || !target || !target->window) return std::nullopt;
    for (const WindowInfo& window : windows->windowList())
        if (window.ownerPid == target->pid && window.number == *target->window) return window.bounds.topLeft();
    return std::nullopt;
}

namespace {

struct PanelHolder {
    QPointer<ClipPickerPanel> panel;
    std::unique_ptr<PanelFader> fader;
    ~PanelHolder() {
        fader.reset();
        delete panel.data();
    }
};

} // namespace

void attachPickerPanel(ClipPickerController& picker, ClipPickerPanelServices services) {
    // Made on first opening, kept for the next, gone with the picker.
    auto holder = std::make_shared<PanelHolder>();
    QObject::connect(&picker, &QObject::destroyed, [holder] {
        holder->fader.reset();
        delete holder->panel.data();
    });
    ClipPickerController::Presenter presenter;
    QPointer<ClipPickerController> controller(&picker);
    presenter.present = [holder, controller, services](ClipPickerController& c) {
        if (!holder->panel) {
            holder->panel = new ClipPickerPanel;
            if (services.loop) holder->fader = std::make_unique<PanelFader>(holder->panel.data(), *services.loop);
        }
        ClipPickerPanel* panel = holder->panel.data();
        const KeyboardLayouts* layouts = services.layouts;
        panel->onKey = [controller, layouts](QKeyEvent& event) {
            if (!controller) return false;
            auto press = macKeyPress(event, layouts);
            if (!press) return false;
            const QString characters = charactersIgnoringModifiers(press->keyCode, layouts).value_or(QString());
            return controller->handleKey(press->keyCode, press->flags, characters);
        };
        panel->onResignKey = [controller] {
            if (controller && controller->isOpen()) controller->cancelAndClose();
        };
        SystemPermissions* permissions = services.permissions;
        auto* view = new ClipPickerView(
            c, [permissions] { return permissions && permissions->preflightPostEvent(); },
            [permissions] {
                if (!permissions) return;
                permissions->requestPostEventAccess();
                permissions->openSettingsPane(
                    QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
            });
        panel->setContent(view);
        // Centred on the screen of the window the user was typing in.
        std::vector<QRect> frames;
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (QScreen* screen : screens) frames.push_back(screen->geometry());
        const int index = pickerScreen(frames, targetWindowTopLeft(services.windows, c.session() ? c.session()->target() : std::nullopt),
                                       QPointF(QCursor::pos()), int(screens.indexOf(QGuiApplication::primaryScreen())));
        if (index >= 0) panel->setGeometry(ClipPickerPanel::frameFor(screens[index]->availableGeometry()));
        const bool still = !holder->fader || (services.reduceMotion && services.reduceMotion());
        if (holder->fader) holder->fader->stop();
        panel->setWindowOpacity(still ? 1.0 : 0.0);
        panel->show();
        panel->raise();
        panel->activateWindow();
        if (services.windows) services.windows->excludeFromCapture(std::uint64_t(panel->winId()), QStringLiteral("Clipboard History"));
        if (!still) holder->fader->fadeTo(1.0, 0.1);
        view->searchField()->setFocus();
    };
    presenter.dismiss = [holder] {
        ClipPickerPanel* panel = holder->panel.data();
        if (!panel) return;
        if (holder->fader) holder->fader->stop();
        panel->resetHooks();
        panel->hide();
        panel->setContent(nullptr);
    };
    presenter.isVisible = [holder] { return holder->panel && holder->panel->isVisible(); };
    presenter.searchHasSelectedText = [holder] {
        ClipPickerPanel* panel = holder->panel.data();
        auto* view = panel ? qobject_cast<ClipPickerView*>(panel->content()) : nullptr;
        return view && view->searchField()->hasSelectedText();
    };
    presenter.frame = [holder] { return holder->panel && holder->panel->isVisible() ? holder->panel->frameGeometry() : QRect(); };
    picker.setPresenter(std::move(presenter));
}

} // namespace vantrel
