#include "layering.h"
#include "kit/testing/test_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using vantrel::layering::check;
using vantrel::layering::checkPlatformBoundary;
using vantrel::layering::Violation;

namespace {

std::string describe(const std::vector<Violation>& violations) {
    std::ostringstream text;
    for (const auto& v : violations) text << v.file << ":" << v.line << ": includes " << v.included << ": " << v.why << "\n";
    return text.str();
}

void write(const fs::path& root, const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
}

} // namespace

TEST(Layering, EveryIncludeUnderSrcPointsDownOrIntoItsOwnGroup) {
    const fs::path src = fs::path(vantrel::testing::sourceDir().toStdString()) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    auto violations = check(src);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(Layering, PlantedIncludesThatPointUpOrIntoAToolAreNamedWithFileAndLine) {
    const fs::path root = vantrel::testing::makeTempDir("layering").toStdString();
    write(root, "kit/base/clock.h", "#pragma once\n");
    write(root, "kit/ui/tile.h", "#pragma once\n#include \"kit/base/clock.h\"\n#include <QString>\n");
    write(root, "model/directory/dir.h", "#pragma once\n#include \"kit/ui/tile.h\"\n");
    write(root, "tools/keep_awake/keep_awake.h", "#pragma once\n#include \"model/directory/dir.h\"\n");
    write(root, "tools/keep_awake/engine.h", "#pragma once\n");
    write(root, "menubar/menu.cpp", "#include \"tools/keep_awake/keep_awake.h\"\n");
    // Three faults: the kit reaches up into the app model, a tool reaches
    // into another tool's internals, and the model reaches a surface.
    write(root, "kit/ui/bad.cpp", "// a view\n\n#include \"model/directory/dir.h\"\n");
    write(root, "tools/battery_care/store.cpp", "#include \"tools/keep_awake/engine.h\"\n");
    write(root, "model/navigation/nav.cpp", "#include \"menubar/menu.h\"\n");

    auto violations = check(root);
    ASSERT_EQ(violations.size(), 3u) << describe(violations);
    EXPECT_EQ(violations[0].file, "kit/ui/bad.cpp");
    EXPECT_EQ(violations[0].line, 3);
    EXPECT_EQ(violations[0].included, "model/directory/dir.h");
    EXPECT_EQ(violations[1].file, "model/navigation/nav.cpp");
    EXPECT_EQ(violations[2].file, "tools/battery_care/store.cpp");
    EXPECT_NE(violations[2].why.find("public header"), std::string::npos);
}

TEST(Layering, AFolderOutsideEveryLayerIsReported) {
    const fs::path root = vantrel::testing::makeTempDir("layering-unknown").toStdString();
    write(root, "gadgets/thing.cpp", "#include \"kit/base/clock.h\"\n");
    auto violations = check(root);
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].why.find("no layer"), std::string::npos);
}

TEST(PlatformBoundary, OnlyThePlatformAndTestsKnowTheSimulatedMac) {
    const fs::path src = fs::path(vantrel::testing::sourceDir().toStdString()) / "src";
    auto violations = checkPlatformBoundary(src);
    EXPECT_TRUE(violations.empty()) << describe(violations);

    const fs::path root = vantrel::testing::makeTempDir("boundary").toStdString();
    struct Case {
        const char* file;
        const char* text;
        bool reported;
    };
    const Case cases[] = {
        {"app/entry.cpp", "#include \"platform/sim/sim_mac.h\"\n", true},
        {"tools/keep_awake/store.cpp", "#include \"platform/power/sim_power_sources.h\"\n", true},
        {"automation/cli/cli.cpp", "auto mac = SimMac::load();\n", true},
        {"app/good.cpp", "#include \"platform/host/host_platform.h\"\n#include \"simple.h\"\n", false},
        {"app/entry_test.cpp", "#include \"platform/sim/sim_mac.h\"\nSimMac mac;\n", false},
        {"menubar/menubar_test_support.h", "#include \"platform/input/sim_input.h\"\n", false},
        {"platform/host/host.cpp", "#include \"platform/sim/sim_mac.h\"\nSimMac::load();\n", false},
    };
    for (const Case& c : cases) write(root, c.file, c.text);
    violations = checkPlatformBoundary(root);
    std::vector<std::string> reported;
    for (const Violation& v : violations) reported.push_back(v.file);
    for (const Case& c : cases)
        EXPECT_EQ(std::count(reported.begin(), reported.end(), c.file), c.reported ? 1 : 0) << c.file;
}

TEST(Layering, SharedChargeWordsAreALeafAndTheHelperLinksNoneOfTheApp) {
    const fs::path root = vantrel::testing::makeTempDir("layering-shared").toStdString();
    write(root, "kit/base/result.h", "#pragma once\n");
    write(root, "kit/ui/tile.h", "#pragma once\n");
    write(root, "platform/power/battery_state.h", "#pragma once\n");
    write(root, "shared/charge/model.h", "#pragma once\n#include \"kit/base/result.h\"\n");
    write(root, "tools/battery_care/battery_care.h", "#pragma once\n#include \"shared/charge/model.h\"\n");
    write(root, "helper/charge_helper.cpp",
          "#include \"shared/charge/model.h\"\n#include \"platform/power/battery_state.h\"\n");
    // Faults: the shared words reach the platform, the helper reaches the app's kit.
    write(root, "shared/charge/bad.cpp", "#include \"platform/power/battery_state.h\"\n");
    write(root, "helper/bad.cpp", "#include \"kit/ui/tile.h\"\n");

    auto violations = check(root);
    ASSERT_EQ(violations.size(), 2u) << describe(violations);
    EXPECT_EQ(violations[0].file, "helper/bad.cpp");
    EXPECT_EQ(violations[1].file, "shared/charge/bad.cpp");
}
