#include "tools/clipboard_history/engine/paste_target.h"

#include "kit/base/main_loop.h"
#include "platform/pasteboard/pasteboard.h"

namespace vantrel {

std::optional<PasteTarget> PasteTarget::capture(const PasteKeys& keys) {
    auto front = keys.frontmostPid();
    if (!front || *front == keys.ownPid()) return std::nullopt;
    return PasteTarget{*front, keys.appName(*front), keys.focusedWindow(*front)};
}

void PasteTarget::paste(MainLoop& loop, PasteKeys& keys, Pasteboard& pasteboard, std::int64_t changeCount,
                        std::function<bool()> isCurrent, std::function<void(const Outcome&)> done) const {
    using K = Outcome::Kind;
    if (!keys.canPostEvents()) {
        done({K::message, QStringLiteral("Copied. Press \u2318V to paste. (Allow direct paste in Clipboard History settings.)")});
        return;
    }
    const PasteTarget target = *this;
    loop.after(kDelay, [target, &keys, &pasteboard, changeCount, isCurrent, done] {
        enum class Window { any, same, changed } window = Window::any;
        if (target.window) window = keys.focusedWindow(target.pid) == target.window ? Window::same : Window::changed;
        const bool current = isCurrent && isCurrent();
        const QString name = target.name && !target.name->isEmpty() ? *target.name : QStringLiteral("the app");
        const auto front = keys.frontmostPid();
        if (!current) return done({K::superseded, {}});
        if (pasteboard.changeCount() != changeCount)
            return done({K::message, QStringLiteral("Something newer was copied, so nothing was pasted.")});
        if (!keys.isRunning(target.pid))
            return done({K::message, name + QStringLiteral(" closed. The item is copied; paste it where you need it.")});
        if (front == target.pid && window != Window::changed) {
            keys.postCommandV(target.pid);
            return done({K::pasted, {}});
        }
        if (front == target.pid)
            return done({K::message,
                         QStringLiteral("The window you were in changed. The item is copied; press \u2318V where you want it.")});
        done({K::message,
              name + QStringLiteral(" is no longer in front. The item is copied; press \u2318V where you want it.")});
    });
}

} // namespace vantrel
