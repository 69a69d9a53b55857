#include "layering.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace vantrel::layering {
namespace {

// The folders by group, most specific prefix first.
const std::vector<std::pair<std::string, std::string>> kGroups = {
    {"kit/base/", "base"},     {"kit/testing/", "testing"},   {"platform/", "platform"},  {"kit/", "kit"},
    {"model/", "model"},       {"automation/", "automation"}, {"shell/", "shell"},
    {"menubar/", "menubar"},   {"tools/", "tools"},           {"app/", "root"},
    {"shared/", "shared"},     {"helper/", "helper"},
};

// Which groups each group may include, besides itself. Tools are reached
// only through a tool's public header (tools/<tool>/<tool>.h).
// Test support (kit/testing) stands apart: any folder's tests may use it.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"base", {}},
    {"testing", {}},
    // What the app and the charge helper both speak: a leaf beside kit/base.
    {"shared", {"base"}},
    // The charge helper links none of the app: only the shared words, the
    // platform's power facilities and kit/base.
    {"helper", {"base", "shared", "platform"}},
    {"platform", {"base", "shared"}},
    {"kit", {"base", "shared", "platform"}},
    {"model", {"base", "shared", "platform", "kit"}},
    {"tools", {"base", "shared", "platform", "kit", "model"}},
    {"automation", {"base", "shared", "platform", "kit", "model", "tools"}},
    {"menubar", {"base", "shared", "platform", "kit", "model", "tools"}},
    // The AI agents page edits the agents' access and installs the MCP server.
    {"shell", {"base", "shared", "platform", "kit", "model", "tools", "automation"}},
    {"root", {"base", "shared", "platform", "kit", "model", "tools", "automation", "menubar", "shell"}},
};

// "tools/clipboard_history/x/y.h" → "clipboard_history".
std::string toolOf(const std::string& path) {
    auto rest = path.substr(std::string("tools/").size());
    return rest.substr(0, rest.find('/'));
}

bool isPublicToolHeader(const std::string& path) {
    auto tool = toolOf(path);
    return path == "tools/" + tool + "/" + tool + ".h";
}

} // namespace

std::string groupOf(const std::string& path) {
    for (const auto& [prefix, group] : kGroups)
        if (path.rfind(prefix, 0) == 0) return group;
    return {};
}

std::vector<Violation> check(const std::filesystem::path& sourceRoot) {
    namespace fs = std::filesystem;
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Violation> out;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const auto from = fs::relative(file, sourceRoot).generic_string();
        const auto fromGroup = groupOf(from);
        std::ifstream in(file);
        std::string text;
        int lineNumber = 0;
        while (std::getline(in, text)) {
            ++lineNumber;
            std::smatch match;
            if (!std::regex_search(text, match, include)) continue;
            const std::string to = match[1];
            if (to.find('/') == std::string::npos) continue; // beside the file, or a system header
            const auto toGroup = groupOf(to);
            auto report = [&](std::string why) { out.push_back({from, lineNumber, to, std::move(why)}); };
            if (fromGroup.empty()) {
                report("the folder of " + from + " is in no layer");
                continue;
            }
            if (toGroup.empty()) {
                report(to + " is in no layer");
                continue;
            }
            if (toGroup == "tools") {
                const bool sameTool = fromGroup == "tools" && toolOf(from) == toolOf(to);
                if (!sameTool && !isPublicToolHeader(to)) {
                    report("another tool is reached only through its public header tools/" + toolOf(to) + "/" +
                           toolOf(to) + ".h");
                    continue;
                }
            }
            if (toGroup == fromGroup || toGroup == "testing") continue;
            if (!kAllowed.at(fromGroup).contains(toGroup))
                report(fromGroup + " may not include " + toGroup + " (it points up or sideways)");
        }
    }
    return out;
}

std::vector<Violation> checkPlatformBoundary(const std::filesystem::path& sourceRoot) {
    namespace fs = std::filesystem;
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex simHeader(R"((^|/)(platform/sim/|sim_)[^/]*$|^platform/sim/)");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Violation> out;
    for (const auto& file : files) {
        const auto from = fs::relative(file, sourceRoot).generic_string();
        const std::string name = file.filename().string();
        const bool test = name.ends_with("_test.cpp") || name.find("test_support") != std::string::npos ||
                          groupOf(from) == "testing";
        if (test || groupOf(from) == "platform") continue;
        std::ifstream in(file);
        std::string text;
        int lineNumber = 0;
        while (std::getline(in, text)) {
            ++lineNumber;
            std::smatch match;
            if (std::regex_search(text, match, include) && std::regex_search(match[1].str(), simHeader))
                out.push_back({from, lineNumber, match[1], "only platform/ includes the simulated Mac's headers"});
            else if (text.find("SimMac") != std::string::npos)
                out.push_back({from, lineNumber, {}, "only platform/ names the simulated Mac"});
        }
    }
    return out;
}

} // namespace vantrel::layering
