#include "kit/services/windows/screen_reservation.h"

#include "kit/services/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ScreenReservation, TrimCutsTheBandMeasuredFromTheScreensOwnEdge) {
    const QRectF screen(0, 0, 1440, 900);
    struct Case {
        const char* name;
        std::optional<ScreenReservation> reservation;
        QRectF rect;
        QRectF expected;
    };
    const Case cases[] = {
        {"left band", ScreenReservation{DockEdge::left, 100, screen}, QRectF(0, 0, 1440, 875), QRectF(100, 0, 1340, 875)},
        {"right band", ScreenReservation{DockEdge::right, 80, screen}, QRectF(0, 0, 1440, 875), QRectF(0, 0, 1360, 875)},
        {"bottom band", ScreenReservation{DockEdge::bottom, 60, screen}, QRectF(0, 0, 1440, 875), QRectF(0, 60, 1440, 815)},
        {"bottom band thinner than the system Dock", ScreenReservation{DockEdge::bottom, 40, screen}, QRectF(0, 70, 1440, 805),
         QRectF(0, 70, 1440, 805)},
        {"rectangle wholly inside a bottom band", ScreenReservation{DockEdge::bottom, 100, screen}, QRectF(10, 10, 50, 50),
         QRectF(10, 60, 50, 0)},
        {"rectangle wholly inside a left band", ScreenReservation{DockEdge::left, 100, screen}, QRectF(10, 10, 50, 50),
         QRectF(60, 10, 0, 50)},
        {"rectangle wholly inside a right band", ScreenReservation{DockEdge::right, 100, screen}, QRectF(1400, 10, 30, 50),
         QRectF(1400, 10, 0, 50)},
        {"band on a screen to the right", ScreenReservation{DockEdge::left, 100, QRectF(1440, -180, 1920, 1080)},
         QRectF(1440, -180, 1920, 1055), QRectF(1540, -180, 1820, 1055)},
        {"zero thickness", ScreenReservation{DockEdge::left, 0, screen}, QRectF(0, 0, 1440, 875), QRectF(0, 0, 1440, 875)},
        {"negative thickness", ScreenReservation{DockEdge::right, -5, screen}, QRectF(0, 0, 1440, 875), QRectF(0, 0, 1440, 875)},
        {"no reservation", std::nullopt, QRectF(0, 0, 1440, 875), QRectF(0, 0, 1440, 875)},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenReservation::trimmed(c.reservation, c.rect), c.expected) << c.name;
}

TEST(ScreenReservationRegistry, AnnouncesOnlyRealChanges) {
    testing::TwoDisplayMac mac;
    ScreenReservationRegistry registry(mac.displays);
    int changes = 0;
    QObject::connect(&registry, &ScreenReservationRegistry::didChange, [&] { ++changes; });
    const ScreenReservations one{{testing::kSecondID, {DockEdge::bottom, 80, mac.screen(1).frame}}};

    EXPECT_FALSE(registry.registered(mac.screen(1)).has_value());
    registry.replaceAll(one);
    registry.replaceAll(one);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(registry.registered(mac.screen(1)), one.begin()->second);
    EXPECT_FALSE(registry.registered(mac.screen(0)).has_value());

    auto thicker = one;
    thicker.begin()->second.thickness = 81;
    registry.replaceAll(thicker);
    EXPECT_EQ(changes, 2);
    registry.replaceAll({});
    EXPECT_EQ(changes, 3);
    registry.replaceAll({});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(ScreenReservationRegistry::didChangeNotification, QStringLiteral("Vantrel.ReservedScreenSpace.didChange"));
}

TEST(ScreenReservationRegistry, AScreenWithoutUUIDIsKeyedByItsNumber) {
    testing::TwoDisplayMac mac;
    mac.displays.connect(SimDisplays::makeDisplay(3, QRectF(-1280, 0, 1280, 800)));
    ScreenReservationRegistry registry(mac.displays);
    registry.replaceAll({{QStringLiteral("screen-3"), {DockEdge::left, 50, mac.screen(2).frame}}});
    EXPECT_TRUE(registry.registered(mac.screen(2)).has_value());
    EXPECT_FALSE(registry.registered(mac.screen(0)).has_value());
}

} // namespace
} // namespace vantrel
