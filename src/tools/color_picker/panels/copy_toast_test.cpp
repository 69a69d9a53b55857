#include "tools/color_picker/panels/copy_toast.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/displays/sim_displays.h"
#include "platform/system/sim_workspace_notices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

Screen screen(QRectF frame, QRectF visible) { return {1, frame, visible, 2, std::nullopt}; }

const Screen kMain = screen({0, 0, 1440, 900}, {0, 70, 1440, 805}); // a Dock below, a menu bar above
const QSizeF kSize{200, 34};

void save(CopyToast& toast, const char* name) {
    toast.content()->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/colour_toast_%1.png").arg(QLatin1String(name)));
}

} // namespace

TEST(CopyToastFrame, FlipsAtTheVisibleEdgesAndStaysInside) {
    struct Case {
        const char* what;
        QPointF point;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {"below right", {500, 500}, {518, 500 - 34 - 18, 200, 34}},
        {"right edge", {1400, 500}, {1400 - 200 - 18, 448, 200, 34}},
        {"above the Dock", {500, 90}, {518, 108, 200, 34}},
        {"corner", {1430, 72}, {1430 - 218, 90, 200, 34}},
        {"top edge clamps down", {500, 899}, {518, 875 - 34 - 8, 200, 34}},
        {"off every screen uses the main one", {-300, 500}, {8, 448, 200, 34}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copyToastFrame(c.point, kSize, {kMain}, kMain), c.expected) << c.what;
    EXPECT_EQ(copyToastFrame({10, 10}, kSize, {}, std::nullopt), QRectF(28, 10 - 34 - 18, 200, 34)) << "no screens";
}

TEST(CopyToast, ShowsReplacesAndHidesOnTime) {
    VirtualMainLoop loop;
    SimDisplays displays(loop, nlohmann::json::parse(R"({"displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}]})"));
    CopyToast toast(loop, &displays);
    const ColorValue blue{RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1};

    toast.show("#1A68EA", blue, "Copied", false, {500, 500});
    EXPECT_TRUE(toast.isShowing());
    EXPECT_EQ(toast.content()->titleText(), "Copied");
    EXPECT_TRUE(toast.content()->showsSwatch());
    EXPECT_TRUE(toast.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(toast.panel()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    save(toast, "plain");

    loop.advance(1.0);
    toast.show("rgb(26, 104, 234)", blue, "Added", false, {1430, 40});
    save(toast, "flipped");
    loop.advance(1.0);
    EXPECT_TRUE(toast.isShowing()) << "the second show restarted the stay";
    loop.advance(0.45);
    EXPECT_TRUE(toast.isShowing()) << "fading out";
    EXPECT_LT(toast.panel()->windowOpacity(), 1.0);
    loop.advance(0.17);
    EXPECT_FALSE(toast.isShowing());

    toast.show("The clipboard refused it", std::nullopt, "Copied", true, {500, 500});
    EXPECT_EQ(toast.content()->titleText(), "Not Copied");
    EXPECT_FALSE(toast.content()->showsSwatch());
    save(toast, "failed");
    EXPECT_EQ(toast.lastAnnouncement(), "Not Copied: The clipboard refused it");
    EXPECT_EQ(toast.lastAnnouncementPriority(), 50);
    loop.advance(2.5);
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 1.0);
    loop.advance(0.11 + 0.2 + 0.02);
    EXPECT_FALSE(toast.isShowing());
}

TEST(CopyToast, FadesInAndOutUnlessMotionIsReducedAndComesBackDuringAFade) {
    VirtualMainLoop loop;
    SimWorkspaceNotices notices;
    CopyToast toast(loop, nullptr, &notices);
    toast.show("#1A68EA", std::nullopt, "Copied", false, {0, 0});
    EXPECT_EQ(toast.lastAnnouncement(), "Copied: #1A68EA");
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 0.0);
    loop.advance(0.06);
    EXPECT_GT(toast.panel()->windowOpacity(), 0.0);
    EXPECT_LT(toast.panel()->windowOpacity(), 1.0);
    loop.advance(0.1);
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 1.0);

    // A copy during the fade-out: the toast comes back, and the old fade does not order it out.
    loop.advance(1.4 - 0.16 + 0.1);
    EXPECT_LT(toast.panel()->windowOpacity(), 1.0);
    toast.show("#FFFFFF", std::nullopt, "Copied", false, {0, 0});
    loop.advance(0.5);
    EXPECT_TRUE(toast.isShowing());
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 1.0);

    // With Reduce Motion: fully there at once, gone at once.
    notices.setReduceMotion(true);
    toast.show("#000000", std::nullopt, "Copied", false, {0, 0});
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 1.0);
    loop.advance(1.41);
    EXPECT_FALSE(toast.isShowing());
}

TEST(CopyToast, LongValuesAreShortenedInTheMiddle) {
    VirtualMainLoop loop;
    CopyToast toast(loop, nullptr);
    const QString longText = QString("--brand-") + QString(200, 'x') + QString("-end: #FFFFFF;");
    toast.show(longText, std::nullopt, "Copied", false, {0, 0});
    const QString shown = toast.content()->valueText();
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_TRUE(shown.startsWith("--brand-"));
    EXPECT_TRUE(shown.endsWith("#FFFFFF;"));
    EXPECT_LE(toast.content()->sizeHint().width(), 10 + 18 + 8 + 100 + 8 + 380 + 12);
}
