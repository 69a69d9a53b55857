#include "helper/helper_server.h"

#include "helper/charge_helper.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/charge/charge_hardware.h"
#include "platform/charge/charge_system.h"
#include "platform/power/sim_power_sources.h"
#include "platform/sim/sim_shared_state.h"
#include "shared/charge/charge_wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace vantrel {
namespace {

struct ServerRig {
    ServerRig() : root(testing::makeTempDir("helper-server")), shared(root + "/state.json") {
        ::chmod(root.toLocal8Bit(), 0700);
        QDir().mkpath(root + "/var/lib");
        power = std::make_unique<SimPowerSources>(shared, nlohmann::json::object());
        hardware = std::make_unique<SmcChargeHardware>(nullptr);
        pmset = std::make_unique<NoPowerSettingsTool>();
        console = std::make_unique<SimConsoleUsers>(shared);
        authority = std::make_unique<SimChargeAuthority>(shared);
        ChargeHelperEnvironment env;
        env.loop = &loop;
        env.power = power.get();
        env.hardware = hardware.get();
        env.pmset = pmset.get();
        env.console = console.get();
        env.authority = authority.get();
        env.stateBase = root;
        env.trust = {{std::uint32_t(::geteuid())}, false};
        helper = std::make_unique<ChargeHelper>(std::move(env));
        helper->start();
        server = std::make_unique<HelperServer>(*helper, loop, *console, [] { return QCoreApplication::applicationFilePath(); });
        path = root + "/helper.sock";
        EXPECT_TRUE(server->listen(path));
    }
    void spin() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        loop.advance(0);
    }
    std::unique_ptr<QLocalSocket> connectOne() {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(path);
        s->waitForConnected(2000);
        spin();
        return s;
    }

    QString root;
    SimSharedState shared;
    VirtualMainLoop loop;
    std::unique_ptr<SimPowerSources> power;
    std::unique_ptr<SmcChargeHardware> hardware;
    std::unique_ptr<NoPowerSettingsTool> pmset;
    std::unique_ptr<SimConsoleUsers> console;
    std::unique_ptr<SimChargeAuthority> authority;
    std::unique_ptr<ChargeHelper> helper;
    std::unique_ptr<HelperServer> server;
    QString path;
};

TEST(HelperServer, CapsPeersClosesSilentOnesAndLetsNoPeerStallAnother) {
    ServerRig rig;
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i < HelperServer::kMaxConnections + 1; ++i) peers.push_back(rig.connectOne());
    EXPECT_EQ(rig.server->connectionCount(), HelperServer::kMaxConnections);

    // One peer stops halfway through a frame; another is answered all the same.
    peers[0]->write(requestFrame(1, 1, encode(HelloRequest{4, "7"})).left(5));
    peers[1]->write(requestFrame(1, 2, encode(HelloRequest{4, "7"})));
    peers[1]->flush();
    for (int i = 0; i < 200 && peers[1]->bytesAvailable() == 0; ++i) rig.spin();
    ASSERT_GT(peers[1]->bytesAvailable(), 0);
    ReplyFrameReader reader(1 << 16);
    std::vector<ReplyFrameReader::Frame> frames;
    reader.feed(peers[1]->readAll(), frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(decodeHelperReply(frames[0].body)->ok);

    // Ten seconds without an accepted hello close every peer but the greeted one.
    rig.loop.advance(10);
    rig.spin();
    EXPECT_EQ(rig.server->connectionCount(), 1);
}

} // namespace
} // namespace vantrel
