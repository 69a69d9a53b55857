#include <QDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "kit/base/json.h"
#include "kit/services/checks/full_disk_access_probe.h"
#include "kit/testing/test_environment.h"
#include "platform/core/xdg_places.h"
#include "platform/sim/sim_mac.h"
#include "platform/system/folder_access.h"

namespace vantrel {
namespace {

// The probe on a seeded simulated Mac, wired the way the app wires it.
bool probeScenario(json::Json scenario) {
    const QString root = testing::makeTempDir("simmac");
    XdgPlaces places(root);
    SimMac mac(scenario, root);
    mac.seed(places);
    SimFolderAccess access(FullDiskAccessState::fromScenario(mac.section("fullDiskAccess")), &places);
    return FullDiskAccessProbe(places, access).hasAccess();
}

TEST(FullDiskAccessScenario, BuiltInMacHasNotGrantedAccess) {
    EXPECT_FALSE(probeScenario(SimMac::builtInScenario()));
}

TEST(FullDiskAccessScenario, GrantingAccessOpensTheProtectedFolders) {
    json::Json scenario = SimMac::builtInScenario();
    scenario["fullDiskAccess"]["granted"] = true;
    EXPECT_TRUE(probeScenario(scenario));
}

TEST(FullDiskAccessScenario, AnAccountWithoutTheFoldersCountsAsGranted) {
    json::Json scenario = SimMac::builtInScenario();
    scenario["folders"] = json::Json::array();
    EXPECT_TRUE(probeScenario(scenario));
}

} // namespace
} // namespace vantrel
