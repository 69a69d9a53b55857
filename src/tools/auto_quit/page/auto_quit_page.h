#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

class AppLookup;
class AutoQuitStore;
struct ViewEnvironment;

// What the page asks of the desktop; tests hand in their own.
struct AutoQuitPageServices {
    // Icons and names of apps; when null the page looks them up through the
    // running apps, the rules and the desktop's file icons.
    const AppLookup* apps = nullptr;
    // Where the app chooser starts.
    QString applicationsFolder = QStringLiteral("/Applications");
    // Runs the app chooser and returns the chosen bundles' paths (empty when
    // cancelled); the kit's chooser when unset.
    std::function<QStringList(bool multiple, QWidget* parent)> chooseAppBundles;
};

// Auto Quit's page: rules and activity, then the protections, the apps that
// are always kept open and what countdowns do after a break.
QWidget* makeAutoQuitPage(AutoQuitStore& store, const ViewEnvironment& environment, QWidget* parent = nullptr,
                          AutoQuitPageServices services = {});

// A custom unused time held to one minute … one day.
int boundedCustomMinutes(long long minutes);

// What the login-item notice says for a status; none while no notice shows.
struct LoginItemNoticeState {
    bool warning = false;
    QString message;
    QString action;
};
std::optional<LoginItemNoticeState> loginItemNotice(const AutoQuitStore& store);

} // namespace vantrel
