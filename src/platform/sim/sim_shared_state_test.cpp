#include "platform/sim/sim_shared_state.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vantrel;
using json::Json;

namespace {

void increment(SimSharedState& state, int times) {
    for (int i = 0; i < times; ++i) {
        state.update([](Json& s) { s["count"] = s.value("count", 0) + 1; });
    }
}

} // namespace

TEST(SimSharedState, StartsEmptyAndKeepsUpdates) {
    const QString dir = vantrel::testing::makeTempDir("shared");
    SimSharedState state(dir + "/sub/state.json");
    EXPECT_EQ(state.read(), Json::object());
    ASSERT_TRUE(state.update([](Json& s) { s["battery"] = {{"level", 80}}; }));
    EXPECT_EQ(SimSharedState(dir + "/sub/state.json").read()["battery"]["level"], 80);
}

TEST(SimSharedState, UnreadableFileReadsAsEmptyAndAFailingChangeWritesNothing) {
    const QString dir = vantrel::testing::makeTempDir("shared");
    QFile file(dir + "/state.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    SimSharedState state(file.fileName());
    EXPECT_EQ(state.read(), Json::object());
    ASSERT_TRUE(state.update([](Json& s) { s["a"] = 1; }));
    EXPECT_FALSE(state.update([](Json& s) {
        s["a"] = 2;
        (void)s.at("missing"); // throws
    }));
    EXPECT_EQ(state.read(), Json({{"a", 1}}));
}

TEST(SimSharedState, TwoWritersNeverLoseAnUpdate) {
    const QString path = vantrel::testing::makeTempDir("shared") + "/state.json";
    constexpr int kEach = 200;

    // Another process and another open of the file in this one, at the same time.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SimSharedState theirs(path);
        increment(theirs, kEach);
        ::_exit(0);
    }
    SimSharedState a(path);
    SimSharedState b(path);
    std::thread other([&] { increment(b, kEach); });
    increment(a, kEach);
    other.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(a.read().value("count", 0), 3 * kEach);
}
