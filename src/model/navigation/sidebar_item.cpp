#include "model/navigation/sidebar_item.h"

#include <array>

namespace vantrel {

namespace {

constexpr std::array<const char*, 9> kSectionNames{"home",     "explore", "duplicates", "apps",   "backgroundItems",
                                                   "packages", "shrink",  "health",     "history"};

constexpr std::array<const char*, 8> kPageWords{"overview",    "allTools",  "favourites", "general",
                                                "permissions", "shortcuts", "agents",     "about"};

const QString kToolPrefix = QStringLiteral("tool:");

} // namespace

QString rawValue(DiskCleanupSection section) {
    return QString::fromLatin1(kSectionNames[static_cast<std::size_t>(section)]);
}

std::optional<DiskCleanupSection> diskCleanupSectionFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < kSectionNames.size(); ++i)
        if (raw == QLatin1String(kSectionNames[i])) return static_cast<DiskCleanupSection>(i);
    return std::nullopt;
}

SidebarItem SidebarItem::tool(ToolID tool) { return SidebarItem(Kind::tool, static_cast<std::uint8_t>(tool)); }

SidebarItem SidebarItem::diskCleanup(DiskCleanupSection section) {
    return SidebarItem(Kind::diskCleanup, static_cast<std::uint8_t>(section));
}

SidebarItem SidebarItem::page(AppPage page) {
    switch (page) {
    case AppPage::overview: return overview();
    case AppPage::general: return general();
    case AppPage::permissions: return permissions();
    case AppPage::shortcuts: return shortcuts();
    case AppPage::agents: return agents();
    case AppPage::about: return about();
    }
    return overview();
}

std::optional<ToolID> SidebarItem::toolID() const {
    if (m_kind != Kind::tool) return std::nullopt;
    return static_cast<ToolID>(m_payload);
}

std::optional<DiskCleanupSection> SidebarItem::section() const {
    if (m_kind != Kind::diskCleanup) return std::nullopt;
    return static_cast<DiskCleanupSection>(m_payload);
}

std::optional<AppPage> SidebarItem::appPage() const {
    switch (m_kind) {
    case Kind::overview: return AppPage::overview;
    case Kind::general: return AppPage::general;
    case Kind::permissions: return AppPage::permissions;
    case Kind::shortcuts: return AppPage::shortcuts;
    case Kind::agents: return AppPage::agents;
    case Kind::about: return AppPage::about;
    default: return std::nullopt;
    }
}

QString SidebarItem::storedValue() const {
    switch (m_kind) {
    case Kind::tool: return kToolPrefix + rawValue(static_cast<ToolID>(m_payload));
    case Kind::diskCleanup: return kToolPrefix + rawValue(ToolID::diskCleanup);
    default: return QString::fromLatin1(kPageWords[static_cast<std::size_t>(m_kind)]);
    }
}

std::optional<SidebarItem> SidebarItem::fromStoredValue(const QString& text) {
    for (std::size_t i = 0; i < kPageWords.size(); ++i)
        if (text == QLatin1String(kPageWords[i])) return SidebarItem(static_cast<Kind>(i));
    if (text.startsWith(kToolPrefix)) {
        if (auto tool = toolFromRawValue(text.mid(kToolPrefix.size()))) return SidebarItem::tool(*tool);
    }
    return std::nullopt;
}

} // namespace vantrel
