#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vantrel {

class AutoQuitStore;
struct ViewEnvironment;

// Auto Quit's page: rules and activity, then the protections, the apps that
// are always kept open and what countdowns do after a break.
QWidget* makeAutoQuitPage(AutoQuitStore& store, const ViewEnvironment& environment, QWidget* parent = nullptr);

// What the login-item notice says for a status; none while no notice shows.
struct LoginItemNoticeState {
    bool warning = false;
    QString message;
    QString action;
};
std::optional<LoginItemNoticeState> loginItemNotice(const AutoQuitStore& store);

} // namespace vantrel
