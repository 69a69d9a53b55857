#include "platform/system/volumes.h"

#include <QDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

TEST(SimVolumes, NamesTheHomeVolumeFromTheScenarioAndReadsRealCapacities) {
    struct Case {
        const char* scenario;
        const char* name;
    } cases[] = {
        {R"({"home": {"name": "Work Disk"}})", "Work Disk"},
        {R"({})", "Macintosh HD"},
        {R"({"home": {"name": 7}})", "Macintosh HD"},
        {R"(null)", "Macintosh HD"},
    };
    for (const Case& c : cases) {
        SimVolumes volumes(nlohmann::json::parse(c.scenario));
        const auto reading = volumes.read(QDir::tempPath());
        ASSERT_TRUE(reading) << c.scenario;
        EXPECT_EQ(reading->name, QString::fromUtf8(c.name)) << c.scenario;
        EXPECT_GT(reading->total, 0);
        EXPECT_GE(reading->total, reading->available);
    }
}

TEST(Volumes, AFolderThatIsNotThereHasNoReading) {
    EXPECT_FALSE(SimVolumes(nlohmann::json()).read(QStringLiteral("/no/such/folder/here")));
    EXPECT_FALSE(DesktopVolumes().read(QStringLiteral("/no/such/folder/here")));
}

} // namespace
} // namespace vantrel
