#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::layering {

// One #include that breaks the allowed directions between the source folders.
struct Violation {
    std::string file; // relative to the source root
    int line = 0;
    std::string included;
    std::string why;
};

// The group a source path (relative to src/, e.g. "kit/ui/tiles.h") belongs
// to, or empty when no group holds it.
std::string groupOf(const std::string& path);

// Reads every .h and .cpp under `sourceRoot` and returns the includes that
// point up, sideways between groups the table doesn't allow, or into
// another tool's internals.
std::vector<Violation> check(const std::filesystem::path& sourceRoot);

// Only platform/ knows the simulated Mac: returns every line of a non-test
// file elsewhere that includes a platform/sim/ or sim_* header or names SimMac.
std::vector<Violation> checkPlatformBoundary(const std::filesystem::path& sourceRoot);

} // namespace vantrel::layering
