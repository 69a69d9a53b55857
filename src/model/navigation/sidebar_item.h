#pragma once

// The value that names a page of the main window, and its stored text form.

#include "kit/catalog/app_page.h"
#include "kit/catalog/tool_id.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace vantrel {

// Sections of the Disk Cleanup page; raw values are the case names.
enum class DiskCleanupSection : std::uint8_t {
    home,
    explore,
    duplicates,
    apps,
    backgroundItems,
    packages,
    shrink,
    health,
    history,
};

QString rawValue(DiskCleanupSection section);
std::optional<DiskCleanupSection> diskCleanupSectionFromRawValue(const QString& raw);

class SidebarItem {
public:
    enum class Kind : std::uint8_t {
        overview,
        allTools,
        favourites,
        general,
        permissions,
        shortcuts,
        agents,
        about,
        tool,
        diskCleanup,
    };

    static SidebarItem overview() { return SidebarItem(Kind::overview); }
    static SidebarItem allTools() { return SidebarItem(Kind::allTools); }
    static SidebarItem favourites() { return SidebarItem(Kind::favourites); }
    static SidebarItem general() { return SidebarItem(Kind::general); }
    static SidebarItem permissions() { return SidebarItem(Kind::permissions); }
    static SidebarItem shortcuts() { return SidebarItem(Kind::shortcuts); }
    static SidebarItem agents() { return SidebarItem(Kind::agents); }
    static SidebarItem about() { return SidebarItem(Kind::about); }
    static SidebarItem tool(ToolID tool);
    static SidebarItem diskCleanup(DiskCleanupSection section);
    // The item of the same name as an app page.
    static SidebarItem page(AppPage page);

    Kind kind() const { return m_kind; }
    // The tool of a tool item.
    std::optional<ToolID> toolID() const;
    // The section of a Disk Cleanup item.
    std::optional<DiskCleanupSection> section() const;
    // The app page of the same name, for the six app pages.
    std::optional<AppPage> appPage() const;

    // "overview", …, "tool:" + the tool's raw value; any Disk Cleanup section
    // is stored as the Disk Cleanup tool page.
    QString storedValue() const;
    // Exact, case-sensitive; text naming no page gives none.
    static std::optional<SidebarItem> fromStoredValue(const QString& text);

    bool operator==(const SidebarItem& other) const = default;

private:
    explicit SidebarItem(Kind kind, std::uint8_t payload = 0) : m_kind(kind), m_payload(payload) {}
    Kind m_kind;
    std::uint8_t m_payload; // tool or section; 0 otherwise
    friend size_t qHash(const SidebarItem& item, size_t seed) noexcept;
};

inline size_t qHash(const SidebarItem& item, size_t seed = 0) noexcept {
    return ::qHash((static_cast<unsigned>(item.m_kind) << 8) | item.m_payload, seed);
}

} // namespace vantrel
