#include "platform/dbus/dbus_bus.h"

#include "platform/dbus/testing/private_bus.h"

#include "kit/testing/test_environment.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

const QString kName = QStringLiteral("org.example.Probe");
const QString kPath = QStringLiteral("/org/example/Probe");
const QString kInterface = QStringLiteral("org.example.Probe");

class DbusBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(bus.startMock(kName, kPath, kInterface));
        client = DbusBus::connect(bus.address());
        ASSERT_TRUE(client);
    }
    void addMethod(const QString& name, const QString& in, const QString& out, const QString& code) {
        ASSERT_TRUE(bus.control(kName, kPath, QStringLiteral("AddMethod"), {kInterface, name, in, out, code}));
    }

    vantrel::testing::PrivateBus bus;
    std::shared_ptr<DbusBus> client;
};

TEST_F(DbusBusTest, CallsAMethodAndReadsItsAnswer) {
    addMethod("Twice", "i", "i", "ret = args[0] * 2");
    const auto reply = client->call({kName, kPath, kInterface, "Twice", {21}});
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 1);
    EXPECT_EQ(reply->first().toInt(), 42);
}

TEST_F(DbusBusTest, AServiceThatDoesNotAnswerInTimeGivesNoReply) {
    addMethod("Stall", "", "", "import time; time.sleep(5)");
    QString error;
    EXPECT_FALSE(client->call({kName, kPath, kInterface, "Stall", {}, 100}, &error));
    EXPECT_TRUE(error.contains("NoReply") || error.contains("Timeout")) << error.toStdString();
}

TEST_F(DbusBusTest, AnErrorReplyIsNoAnswerAndNamesTheError) {
    QString error;
    EXPECT_FALSE(client->call({kName, kPath, kInterface, "NoSuchMethod", {}}, &error));
    EXPECT_TRUE(error.contains("UnknownMethod")) << error.toStdString();
}

TEST_F(DbusBusTest, ReadsAllPropertiesOfAnInterface) {
    ASSERT_TRUE(bus.control(kName, kPath, "AddProperty", {kInterface, "Level", QVariant::fromValue(0.42)}));
    const auto properties = client->properties(kName, kPath, kInterface);
    ASSERT_TRUE(properties);
    EXPECT_DOUBLE_EQ(properties->value("Level").toDouble(), 0.42);
    EXPECT_FALSE(client->properties("org.example.Nobody", kPath, kInterface));
}

TEST_F(DbusBusTest, KnowsWhetherANameIsOwned) {
    EXPECT_TRUE(client->hasOwner(kName));
    bus.stop(kName);
    EXPECT_FALSE(client->hasOwner(kName));
}

TEST(DbusBus, AnAddressWithNoBusGivesNoConnection) {
    EXPECT_FALSE(DbusBus::connect(QStringLiteral("unix:path=/nonexistent/vantrel-test-bus")));
    EXPECT_FALSE(DbusBus::connect(QString()));
}

TEST(DbusBus, ABusThatNeverLetsUsInGivesNoConnectionWithinTheTimeOut) {
    // A socket that takes connections and never answers the greeting.
    const QString path = vantrel::testing::makeTempDir("mute") + "/bus";
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(path));
    EXPECT_FALSE(DbusBus::connect("unix:path=" + path, 200));
    EXPECT_TRUE(mute.waitForNewConnection(1000)); // it did get through to the socket
    // Hang up, so the abandoned attempt ends too.
    while (mute.waitForNewConnection(100))
        if (QLocalSocket* peer = mute.nextPendingConnection()) peer->abort();
    mute.close();
}

TEST(DbusAddresses, TakesTheStandardVariablesAndTheWellKnownSystemSocket) {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/tmp/a");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/b");
    DbusAddresses set = DbusAddresses::fromEnvironment();
    EXPECT_EQ(set.system, "unix:path=/tmp/a");
    EXPECT_EQ(set.session, "unix:path=/tmp/b");
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    DbusAddresses unset = DbusAddresses::fromEnvironment();
    EXPECT_EQ(unset.system, "unix:path=/var/run/dbus/system_bus_socket");
    EXPECT_TRUE(unset.session.isEmpty());
}

} // namespace
