#pragma once

// One press of an App Shortcut: find the app, then launch it, bring it
// forward, hide it or go back to where the user came from, and confirm
// each request by watching the frontmost app for a bounded time.

#include "tools/app_hotkeys/core/app_binding.h"
#include "tools/app_hotkeys/core/app_resolver.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace vantrel {

class LaunchServices;
class MainLoop;
class Workspace;
struct WorkspaceApp;

struct HotkeyOutcome {
    enum class Kind {
        opened,
        broughtForward,
        alreadyInFront,
        hidden,
        wentBack,
        nothingToGoBackTo,
        stillOpening,
        openedBehind,
        launchFailed,
        missing,
        ambiguous,
        notConfirmed,
    };
    Kind kind = Kind::opened;
    QString detail; // wentBack: the app returned to; launchFailed: the reason

    static HotkeyOutcome of(Kind kind, QString detail = {}) { return {kind, std::move(detail)}; }
    QString message(const QString& appName) const;
    bool operator==(const HotkeyOutcome&) const = default;
};

// The reason of a refused launch as the sentence shows it: trimmed of full
// stops and spaces at both ends, lower-cased.
QString launchFailureReason(const QString& failureReason, const QString& description);

class AppLauncher {
public:
    static constexpr double kPollInterval = 0.04;
    static constexpr double kBringForwardWait = 0.25;
    static constexpr double kReopenWait = 1.2;
    static constexpr double kLaunchWait = 10.0;
    static constexpr double kHideWait = 1.5;

    using Resolve = std::function<void(const AppTarget&, std::function<void(Resolution)>)>;
    struct Services {
        MainLoop* loop = nullptr;
        Workspace* workspace = nullptr;
        LaunchServices* launchServices = nullptr;
        std::int32_t ownProcessId = 0;
        std::function<void()> activateSelf;
        // Finds the app off the main thread and answers on it.
        Resolve resolve;
    };

    // Where a press came from, for going back to it. The bundle identifier
    // tells a process id taken over by another app from the one recorded.
    struct PreviousApp {
        std::int32_t pid = 0;
        QString name;
        QString bundleID;
        bool operator==(const PreviousApp&) const = default;
    };

    explicit AppLauncher(Services services);
    ~AppLauncher();
    AppLauncher(const AppLauncher&) = delete;
    AppLauncher& operator=(const AppLauncher&) = delete;

    // Carries out one press; `done` runs on the main loop when it is over.
    // Main thread only.
    void run(const AppBinding& binding, std::function<void(HotkeyOutcome)> done);
    // A pause or quit: presses still waiting end as openedBehind.
    void cancelInFlight();

    std::map<QString, PreviousApp> previous;
    std::set<QString> opening;
    std::int64_t generation = 0;

private:
    using Done = std::function<void(HotkeyOutcome)>;
    void carryOut(const AppBinding& binding, std::int64_t press, const Resolution& resolution, Done done);
    void bringForward(const WorkspaceApp& app, const QString& location, bool reopen, std::function<void(bool)> done);
    void launch(const QString& location, const QString& key, std::int64_t press, Done done);
    void hide(std::int32_t pid, Done done);
    void goBack(const QString& key, Done done);
    void openAt(const QString& location, bool activates);
    bool isInFront(std::int32_t pid) const;
    // Polls `test` every 40 ms until it holds or `seconds` have passed (one
    // final check then); answers whether it held.
    void waitUntil(double seconds, std::function<bool()> test, std::function<void(bool)> done);
    void poll(double started, double seconds, std::shared_ptr<std::function<bool()>> test,
              std::shared_ptr<std::function<void(bool)>> done);

    Services m_services;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
