// Our login session as logind reports it, against python3-dbusmock's logind
// on a private bus.
#include "platform/devices/logind_session_events.h"

#include "platform/dbus/dbus_bus.h"
#include "platform/dbus/testing/private_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct LogindSessionTest : ::testing::Test {
    testing::PrivateBus bus;
    std::vector<SessionEvent> heard;

    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), kLogind));
    }
    QString addSession(const QString& id, bool active) {
        const auto path = bus.control(kLogind, kManagerPath, QStringLiteral("AddSession"),
                                      {id, QStringLiteral("seat0"), QVariant::fromValue(std::uint32_t(1000)),
                                       QStringLiteral("me"), active});
        return path && !path->isEmpty() ? path->front().toString() : QString();
    }
    std::unique_ptr<LogindSessionEvents> events(const QString& id) {
        auto out = std::make_unique<LogindSessionEvents>(DbusBus::connect(bus.address()), id);
        for (SessionEvent e : {SessionEvent::sessionBecameActive, SessionEvent::sessionResigned, SessionEvent::screenLocked,
                               SessionEvent::screenUnlocked, SessionEvent::willSleep, SessionEvent::didWake})
            out->observe(e, [this, e] { heard.push_back(e); });
        return out;
    }
    void setActive(const QString& path, bool active) {
        ASSERT_TRUE(bus.control(kLogind, path, QStringLiteral("UpdateProperties"), {kSession, QVariantMap{{"Active", active}}}));
    }
};

TEST_F(LogindSessionTest, OurSessionComingBackToTheFrontIsTold) {
    const QString path = addSession(QStringLiteral("c1"), true);
    ASSERT_FALSE(path.isEmpty());
    auto session = events(QStringLiteral("c1"));
    EXPECT_EQ(session->sessionPath(), path);
    EXPECT_TRUE(session->isActive());

    setActive(path, false);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    setActive(path, false); // no change, nothing told
    setActive(path, true);
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<SessionEvent>{SessionEvent::sessionResigned, SessionEvent::sessionBecameActive}));
}

TEST_F(LogindSessionTest, LockSleepAndWakeAreTold) {
    const QString path = addSession(QStringLiteral("c1"), true);
    auto session = events(QStringLiteral("c1"));
    DbusBus& control = bus.bus();
    ASSERT_TRUE(control.call({kLogind, path, kSession, QStringLiteral("Lock"), {}}));
    ASSERT_TRUE(waitFor([&] { return session->isScreenLocked(); }));
    ASSERT_TRUE(control.call({kLogind, path, kSession, QStringLiteral("Unlock"), {}}));
    for (bool sleeping : {true, false})
        ASSERT_TRUE(bus.control(kLogind, kManagerPath, QStringLiteral("EmitSignal"),
                                {kManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"), QVariantList{sleeping}}));
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 4; }));
    EXPECT_EQ(heard, (std::vector<SessionEvent>{SessionEvent::screenLocked, SessionEvent::screenUnlocked,
                                                SessionEvent::willSleep, SessionEvent::didWake}));
    EXPECT_FALSE(session->isScreenLocked());
}

TEST_F(LogindSessionTest, WithoutAnIdTheProcessesSessionIsAskedForAndAnotherSessionIsNotHeard) {
    const QString ours = addSession(QStringLiteral("c2"), false);
    const QString other = addSession(QStringLiteral("c3"), true);
    ASSERT_TRUE(bus.control(kLogind, kManagerPath, QStringLiteral("AddMethod"),
                            {kManager, QStringLiteral("GetSessionByPID"), QStringLiteral("u"), QStringLiteral("o"),
                             QStringLiteral("ret = '/org/freedesktop/login1/session/c2'")}));
    auto session = events(QString());
    EXPECT_EQ(session->sessionPath(), ours);
    EXPECT_FALSE(session->isActive());
    setActive(other, false);
    setActive(ours, true);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<SessionEvent>{SessionEvent::sessionBecameActive});
}

TEST_F(LogindSessionTest, WithoutLogindNothingIsToldAndNothingFails) {
    bus.stop(kLogind);
    auto session = events(QStringLiteral("c1"));
    EXPECT_TRUE(session->sessionPath().isEmpty());
    EXPECT_TRUE(session->isActive());
    EXPECT_FALSE(session->isScreenLocked());
}

} // namespace
} // namespace vantrel
