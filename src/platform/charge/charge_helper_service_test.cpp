#include "platform/charge/charge_helper_platform.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/sim/sim_shared_state.h"

#include "kit/testing/test_environment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(SimHelperSocketPath, FitsASocketAddressWhateverTheRoot) {
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    const QString shortRoot = QStringLiteral("/h/sim");
    EXPECT_EQ(simHelperSocketPath(shortRoot, QStringLiteral("helper")), QStringLiteral("/h/sim/run/helper.sock"));
    const QString deep = QStringLiteral("/home/someone/.local/share/VantrelSimMac/") + QString(80, QLatin1Char('x'));
    const QString a = simHelperSocketPath(deep, QStringLiteral("helper"));
    const QString b = simHelperSocketPath(deep + "y", QStringLiteral("helper"));
    EXPECT_LE(QFile::encodeName(a).size(), kMaxSocketPathBytes);
    EXPECT_TRUE(a.startsWith(QStringLiteral("/run/user/1000/vantrel-sim-")));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, simHelperSocketPath(deep, QStringLiteral("helper"))) << "the app and the helper must agree";
    // A runtime folder too deep itself, or none: the system's temporary folder.
    qputenv("XDG_RUNTIME_DIR", QByteArray(90, 'r').prepend('/'));
    EXPECT_TRUE(simHelperSocketPath(deep, QStringLiteral("helper")).startsWith(QStringLiteral("/tmp/vantrel-sim-")));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(simHelperSocketPath(deep, QStringLiteral("helper")).startsWith(QStringLiteral("/tmp/vantrel-sim-")));
}

// A helper that ends at once must not be started again at every one of the
// transport's connection attempts (20 a second).
TEST(SimChargeHelperService, AHelperThatEndsAtOnceIsStartedAtMostOnceASecond) {
    const QString dir = testing::makeTempDir(QStringLiteral("helper-starts"));
    const QString log = dir + "/starts";
    const QString program = dir + "/helper";
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(log).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SimSharedState state(dir + "/state.json");
    SimChargeHelperService service(state, dir + "/root", QStringLiteral("helper"), program);
    service.registerHelper();
    ASSERT_EQ(service.status(), ChargeHelperService::Status::enabled);
    auto starts = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    for (int i = 0; i < 10; ++i) {
        service.ensureRunning();
        QThread::msleep(20);
    }
    QDeadlineTimer deadline(5000);
    while (starts() < 1 && !deadline.hasExpired()) QThread::msleep(10);
    QThread::msleep(100);
    EXPECT_EQ(starts(), 1);
}

} // namespace
} // namespace vantrel
