#include "model/shortcuts/shortcut_stores.h"

namespace vantrel {

ShortcutStores::ShortcutStores(const ShortcutRegistry& registry)
    : m_registry(registry), m_fixed(kFixedStoreKindCount) {}

void ShortcutStores::setFixed(FixedStoreKind kind, Provider<FixedShortcutStore> provider) {
    m_fixed[static_cast<std::size_t>(kind)] = std::move(provider);
}

FixedShortcutStore* ShortcutStores::fixed(FixedStoreKind kind) const {
    return ask(m_fixed[static_cast<std::size_t>(kind)]);
}

} // namespace vantrel
