#include "tools/app_hotkeys/core/app_launcher.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "platform/apps/launch_services.h"
#include "platform/windows/workspace.h"

#include <algorithm>

namespace vantrel {

using Kind = HotkeyOutcome::Kind;

QString HotkeyOutcome::message(const QString& app) const {
    switch (kind) {
    case Kind::opened: return QStringLiteral("Opened ") + app;
    case Kind::broughtForward: return QStringLiteral("Brought ") + app + QStringLiteral(" forward");
    case Kind::alreadyInFront: return app + QStringLiteral(" was already in front");
    case Kind::hidden: return QStringLiteral("Hid ") + app;
    case Kind::wentBack: return QStringLiteral("Went back to ") + detail;
    case Kind::nothingToGoBackTo: return QStringLiteral("The app you were in before isn't open any more");
    case Kind::stillOpening: return app + QStringLiteral(" is still opening");
    case Kind::openedBehind: return QStringLiteral("Opened ") + app + QStringLiteral(" behind the app you switched to");
    case Kind::launchFailed: return app + QStringLiteral(" didn't open: ") + detail;
    case Kind::missing: return app + QStringLiteral(" can't be found. It may have been moved or deleted.");
    case Kind::ambiguous: return QStringLiteral("There's more than one copy of ") + app + QStringLiteral(". Choose which one to open.");
    case Kind::notConfirmed: return QStringLiteral("macOS didn't bring ") + app + QStringLiteral(" forward.");
    }
    return {};
}

QString launchFailureReason(const QString& failureReason, const QString& description) {
    QString text = failureReason.isEmpty() ? description : failureReason;
    const auto trimmed = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' '); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmed(text[start])) ++start;
    while (end > start && trimmed(text[end - 1])) --end;
    return text.mid(start, end - start).toLower();
}

AppLauncher::AppLauncher(Services services) : m_services(std::move(services)) {}

AppLauncher::~AppLauncher() = default;

void AppLauncher::cancelInFlight() {
    ++generation;
    opening.clear();
}

bool AppLauncher::isInFront(std::int32_t pid) const {
    const auto front = m_services.workspace ? m_services.workspace->frontmostProcessId() : std::nullopt;
    return front && *front == pid;
}

void AppLauncher::run(const AppBinding& binding, std::function<void(HotkeyOutcome)> done) {
    const std::int64_t press = ++generation;
    std::weak_ptr<int> alive = m_alive;
    auto resolved = [this, alive, binding, press, done = std::move(done)](Resolution resolution) {
        if (alive.expired()) return;
        if (generation != press) return done(HotkeyOutcome::of(Kind::openedBehind));
        carryOut(binding, press, resolution, done);
    };
    if (m_services.resolve) m_services.resolve(binding.target, std::move(resolved));
    else resolved(Resolution::missing());
}

void AppLauncher::carryOut(const AppBinding& binding, std::int64_t press, const Resolution& resolution, Done done) {
    if (resolution.kind == Resolution::Kind::ambiguous) return done(HotkeyOutcome::of(Kind::ambiguous));
    if (resolution.kind == Resolution::Kind::missing || !m_services.workspace)
        return done(HotkeyOutcome::of(Kind::missing));
    Workspace& ws = *m_services.workspace;
    const QString location = resolution.paths.front();
    const QString key = binding.target.bundleID;
    const auto frontPid = ws.frontmostProcessId();
    const std::optional<WorkspaceApp> front = frontPid ? ws.workspaceApp(*frontPid) : std::nullopt;
    const auto running = AppResolver::runningApp(binding.target, location, ws);

    if (running && front && running->pid == front->pid) {
        switch (binding.behavior) {
        case HotkeyBehavior::openOrFocus:
            if (binding.opensWindowIfNeeded) openAt(location, true);
            return done(HotkeyOutcome::of(Kind::alreadyInFront));
        case HotkeyBehavior::toggleHide: return hide(running->pid, std::move(done));
        case HotkeyBehavior::returnToPrevious: return goBack(key, std::move(done));
        }
    }

    if (opening.contains(key)) return done(HotkeyOutcome::of(Kind::stillOpening));
    // Menu-bar and background apps are never returned to.
    std::optional<PreviousApp> came;
    if (front && front->activationPolicy == ActivationPolicy::regular)
        came = PreviousApp{front->pid, front->name.isEmpty() ? QStringLiteral("the app you were using") : front->name,
                           front->bundleIdentifier};

    std::weak_ptr<int> alive = m_alive;
    if (running) {
        bringForward(*running, location, binding.opensWindowIfNeeded, [this, alive, key, came, done](bool confirmed) {
            if (alive.expired()) return;
            if (!confirmed) return done(HotkeyOutcome::of(Kind::notConfirmed));
            if (came) previous[key] = *came;
            done(HotkeyOutcome::of(Kind::broughtForward));
        });
        return;
    }
    launch(location, key, press, [this, alive, key, came, done](HotkeyOutcome outcome) {
        if (alive.expired()) return;
        if (outcome.kind == Kind::opened && came) previous[key] = *came;
        done(outcome);
    });
}

void AppLauncher::openAt(const QString& location, bool activates) {
    if (m_services.launchServices)
        m_services.launchServices->openApplication(location, AppOpenConfiguration{activates}, [](auto) {});
}

void AppLauncher::bringForward(const WorkspaceApp& app, const QString& location, bool reopen,
                               std::function<void(bool)> done) {
    Workspace& ws = *m_services.workspace;
    const std::int32_t pid = app.pid;
    if (app.hidden) ws.unhideApp(pid);
    if (reopen) openAt(location, true);
    else ws.activateApp(pid);
    std::weak_ptr<int> alive = m_alive;
    auto inFront = [this, pid] { return isInFront(pid); };
    waitUntil(kBringForwardWait, inFront, [this, alive, location, inFront, done](bool confirmed) {
        if (alive.expired()) return;
        if (confirmed) return done(true);
        // The fallback: Launch Services brings an app forward that ignored the plain request.
        openAt(location, true);
        waitUntil(kReopenWait, inFront, done);
    });
}

void AppLauncher::launch(const QString& location, const QString& key, std::int64_t press, Done done) {
    if (!m_services.launchServices) {
        done(HotkeyOutcome::of(Kind::missing));
        return;
    }
    opening.insert(key);
    std::weak_ptr<int> alive = m_alive;
    m_services.launchServices->openApplication(
        location, AppOpenConfiguration{false},
        [this, alive, location, key, press, done](Result<WorkspaceApp, AppOpenError> result) {
            if (alive.expired()) return;
            if (!result) {
                opening.erase(key);
                return done(HotkeyOutcome::of(
                    Kind::launchFailed, launchFailureReason(result.error().failureReason, result.error().description)));
            }
            if (generation != press) {
                opening.erase(key);
                return done(HotkeyOutcome::of(Kind::openedBehind));
            }
            const std::int32_t pid = result.value().pid;
            auto settled = [this, pid] {
                const auto app = m_services.workspace->workspaceApp(pid);
                return !app || app->terminated || app->finishedLaunching;
            };
            waitUntil(kLaunchWait, settled, [this, alive, location, key, press, pid, done](bool) {
                if (alive.expired()) return;
                const auto app = m_services.workspace->workspaceApp(pid);
                if (!app || app->terminated) {
                    opening.erase(key);
                    return done(HotkeyOutcome::of(Kind::launchFailed, QStringLiteral("it quit while opening")));
                }
                if (generation != press) {
                    opening.erase(key);
                    return done(HotkeyOutcome::of(Kind::openedBehind));
                }
                bringForward(*app, location, false, [this, alive, key, done](bool confirmed) {
                    if (alive.expired()) return;
                    opening.erase(key);
                    done(HotkeyOutcome::of(confirmed ? Kind::opened : Kind::notConfirmed));
                });
            });
        });
}

void AppLauncher::hide(std::int32_t pid, Done done) {
    Workspace& ws = *m_services.workspace;
    if (!ws.hideApp(pid)) return done(HotkeyOutcome::of(Kind::notConfirmed));
    auto settled = [this, pid] {
        const auto app = m_services.workspace->workspaceApp(pid);
        return !app || app->hidden || !isInFront(pid);
    };
    std::weak_ptr<int> alive = m_alive;
    waitUntil(kHideWait, settled, [this, alive, pid, done](bool) {
        if (alive.expired()) return;
        const auto app = m_services.workspace->workspaceApp(pid);
        const bool stillShown = app && !app->hidden && isInFront(pid);
        done(HotkeyOutcome::of(stillShown ? Kind::notConfirmed : Kind::hidden));
    });
}

void AppLauncher::goBack(const QString& key, Done done) {
    const auto entry = previous.find(key);
    if (entry == previous.end()) return done(HotkeyOutcome::of(Kind::nothingToGoBackTo));
    const PreviousApp came = entry->second;
    if (came.pid == m_services.ownProcessId && came.pid != 0) {
        if (m_services.activateSelf) m_services.activateSelf();
        return done(HotkeyOutcome::of(Kind::wentBack, came.name));
    }
    Workspace& ws = *m_services.workspace;
    const auto app = ws.workspaceApp(came.pid);
    // A process id now held by another app is not the app the user came from.
    const bool sameApp = app && !app->terminated &&
                         (came.bundleID.isEmpty() ? app->bundleIdentifier.isEmpty() && app->name == came.name
                                                  : app->bundleIdentifier == came.bundleID);
    if (!sameApp) {
        previous.erase(key);
        return done(HotkeyOutcome::of(Kind::nothingToGoBackTo));
    }
    if (app->hidden) ws.unhideApp(came.pid);
    ws.activateApp(came.pid);
    const std::int32_t pid = came.pid;
    auto inFront = [this, pid] { return isInFront(pid); };
    std::weak_ptr<int> alive = m_alive;
    const QString bundlePath = app->bundlePath;
    waitUntil(kBringForwardWait, inFront, [this, alive, bundlePath, inFront, came, done](bool confirmed) {
        if (alive.expired()) return;
        if (confirmed) return done(HotkeyOutcome::of(Kind::wentBack, came.name));
        if (!bundlePath.isEmpty()) openAt(bundlePath, true);
        waitUntil(kReopenWait, inFront, [came, done](bool back) {
            done(back ? HotkeyOutcome::of(Kind::wentBack, came.name) : HotkeyOutcome::of(Kind::notConfirmed));
        });
    });
}

void AppLauncher::waitUntil(double seconds, std::function<bool()> test, std::function<void(bool)> done) {
    poll(m_services.loop->clock().uptime(), seconds, std::make_shared<std::function<bool()>>(std::move(test)),
         std::make_shared<std::function<void(bool)>>(std::move(done)));
}

void AppLauncher::poll(double started, double seconds, std::shared_ptr<std::function<bool()>> test,
                       std::shared_ptr<std::function<void(bool)>> done) {
    const double elapsed = m_services.loop->clock().uptime() - started;
    const double step = std::min(kPollInterval, seconds - elapsed);
    std::weak_ptr<int> alive = m_alive;
    m_services.loop->after(std::max(step, 0.0), [this, alive, started, seconds, test, done] {
        if (alive.expired()) return;
        if ((*test)()) return (*done)(true);
        if (m_services.loop->clock().uptime() - started >= seconds - 1e-9) return (*done)((*test)());
        poll(started, seconds, test, done);
    });
}

} // namespace vantrel
