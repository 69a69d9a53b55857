#pragma once

// The main window's own pages, the ones that belong to no tool. The views
// that list them give them their titles.

#include <QHashFunctions>
#include <array>
#include <cstdint>

namespace vantrel {

enum class AppPage : std::uint8_t {
    overview,
    general,
    permissions,
    shortcuts,
    agents,
    about,
};

inline constexpr std::array<AppPage, 6> kAllAppPages{
    AppPage::overview,  AppPage::general, AppPage::permissions,
    AppPage::shortcuts, AppPage::agents,  AppPage::about,
};

inline const std::array<AppPage, 6>& allAppPages() { return kAllAppPages; }

inline size_t qHash(AppPage page, size_t seed = 0) noexcept {
    return ::qHash(static_cast<unsigned>(page), seed);
}

} // namespace vantrel
