#include "kit/ui/view_environment.h"

#include "kit/ui/vantrel_toast.h"

namespace vantrel {

bool relaunchApp(const ViewEnvironment& environment) {
    const Relauncher& r = environment.relaunch;
    bool started = r.startNewCopy && r.startNewCopy();
    if (started) {
        if (r.quit) r.quit();
        return true;
    }
    if (environment.toast) {
        environment.toast->show({QString::fromUtf8(kRelaunchFailedText), QStringLiteral("exclamationmark.triangle.fill"),
                                 std::nullopt, nullptr},
                                ToastPriority::important, QStringLiteral("relaunch"), false);
    }
    return false;
}

} // namespace vantrel
