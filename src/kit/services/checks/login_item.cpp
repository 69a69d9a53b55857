#include "kit/services/checks/login_item.h"

#include "platform/system/login_item_service.h"

namespace vantrel {

std::optional<QString> LoginItem::setEnabled(bool enabled) {
    return enabled ? m_service.registerMainApp() : m_service.unregisterMainApp();
}

} // namespace vantrel
