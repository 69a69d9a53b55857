// The portal's colour picker, answered by a mock portal on a private bus.
#include "platform/capture/portal_color_sampler.h"

#include "platform/dbus/testing/private_bus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenshot[] = "org.freedesktop.portal.Screenshot";

// The mock answers on a request path of its own, a moment after returning it.
QString pickColorCode(const char* results, int response) {
    return QStringLiteral("from gi.repository import GLib\n"
                          "p = '/org/freedesktop/portal/desktop/request/mock/' + args[1]['handle_token']\n"
                          "self.AddObject(p, 'org.freedesktop.portal.Request', {}, [])\n"
                          "GLib.timeout_add(100, lambda o=objects[p]: (o.EmitSignal('org.freedesktop.portal.Request', "
                          "'Response', 'ua{sv}', [dbus.UInt32(%1), %2]), False)[1])\n"
                          "ret = dbus.ObjectPath(p)\n")
        .arg(response)
        .arg(QString::fromLatin1(results));
}

std::optional<std::optional<SampledColor>> pickOnce(PortalColorSampler& sampler) {
    std::optional<std::optional<SampledColor>> got;
    sampler.pick([&](std::optional<SampledColor> c) { got = c; });
    QElapsedTimer t;
    t.start();
    while (!got && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return got;
}

struct PortalColorSamplerTest : ::testing::Test {
    testing::PrivateBus bus;
    std::shared_ptr<DbusBus> client;

    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(bus.startMock(kService, kPath, kScreenshot));
        client = DbusBus::connect(bus.address());
        ASSERT_TRUE(client);
    }
    void answer(const char* results, int response) {
        ASSERT_TRUE(bus.control(kService, kPath, "AddMethod", {kScreenshot, "PickColor", "sa{sv}", "o", pickColorCode(results, response)}));
    }
};

} // namespace

TEST_F(PortalColorSamplerTest, ThePickedColourComesBackAsSRGB) {
    EXPECT_TRUE(PortalColorSampler::isAvailable(*client));
    answer("{'color': dbus.Struct((1.0, 0.5, 0.25), signature='ddd')}", 0);
    PortalColorSampler sampler(client);
    const auto got = pickOnce(sampler);
    ASSERT_TRUE(got);
    ASSERT_TRUE(*got);
    EXPECT_EQ((*got)->spaceKind, QStringLiteral("sRGB"));
    EXPECT_EQ((*got)->components, (std::vector<double>{1.0, 0.5, 0.25, 1}));
}

TEST_F(PortalColorSamplerTest, CancellingGivesNothing) {
    answer("dbus.Dictionary({}, signature='sv')", 1);
    PortalColorSampler sampler(client);
    const auto got = pickOnce(sampler);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
}

} // namespace vantrel
