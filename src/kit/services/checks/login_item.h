#pragma once

#include <QString>
#include <optional>

namespace vantrel {

class LoginItemService;

// The open-at-login switch of the general settings and the first-launch tour.
class LoginItem {
public:
    explicit LoginItem(LoginItemService& service) : m_service(service) {}

    // Registers (true) or unregisters (false) the app as a login item.
    // Nothing on success; otherwise the system's error text, for the caller
    // to show. Nothing is retried.
    std::optional<QString> setEnabled(bool enabled);

private:
    LoginItemService& m_service;
};

} // namespace vantrel
