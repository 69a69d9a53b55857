#include "tools/battery_care/page/battery_care_page.h"

#include "kit/ui/tool_page.h"
#include "kit/ui/view_test_support.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QApplication>
#include <QSlider>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::aBattery;

// The whole page, tall enough that nothing scrolls away.
void showAt(QWidget* page, int width) {
    page->setPalette(makePalette(ColorScheme::light));
    page->setAutoFillBackground(true);
    page->resize(width, 1500);
    page->show();
    QApplication::processEvents();
    auto* tool = qobject_cast<ToolPage*>(page);
    const int height = tool && tool->widget() ? tool->widget()->sizeHint().height() + 8 : 1500;
    page->resize(width, std::clamp(height, 400, 2400));
    QApplication::processEvents();
    testing::saveScreenshot(page, testing::nextScreenshotName());
}
using testing::StoreRig;
using Slot = BatteryNoticeSpec::Slot;

std::unique_ptr<QWidget> pageFor(BatteryCareStore& store, bool settingsTab = false) {
    std::unique_ptr<QWidget> page(makeBatteryCarePage(store));
    if (settingsTab) {
        auto* tool = qobject_cast<ToolPage*>(page.get());
        if (tool && tool->tabPicker()) tool->tabPicker()->segment(PageTabID::settings)->click();
    }
    return page;
}

bool showsText(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(text)) return true;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == text) return true;
    return false;
}

TEST(BatteryCarePage, ControlsWithAStatusAndWithout) {
    for (bool withStatus : {true, false}) {
        StoreRig rig;
        BatteryState b = aBattery(86, true);
        b.isCharging = true;
        rig.power.reading = b;
        BatteryCareSettings s;
        s.charge.isOn = true;
        s.charge.sailing = 5;
        s.save(rig.defaults);
        BatteryCareStore& store = rig.start();
        rig.helper->status.config = s.charge;
        rig.helper->status.canStopCharging = true;
        rig.helper->status.canRunOnBattery = true;
        rig.helper->status.canSetLight = true;
        rig.helper->status.calibration = CalibrationStep::toFull;
        rig.helper->reachable = withStatus;
        rig.loop.runPending();
        auto page = pageFor(store);
        showAt(page.get(), 760);
        EXPECT_TRUE(showsText(page.get(), "Limit charging"));
        EXPECT_TRUE(showsText(page.get(), "85%. 80% is a good everyday level.") || showsText(page.get(), "80%. 80% is a good everyday level."));
        EXPECT_TRUE(showsText(page.get(), "Drifts down to 75% before charging again, so it isn't topped up all day."));
        EXPECT_EQ(showsText(page.get(), "Run Down to 80%\u2026"), withStatus);
        EXPECT_EQ(showsText(page.get(), "MagSafe light shows the limit"), withStatus);
        EXPECT_EQ(showsText(page.get(), "Step 1 of 3: charging to 100%"), withStatus);
        EXPECT_TRUE(showsText(page.get(), "Installed. Remove it to give charging and power settings back to macOS."));
        if (withStatus) {
            EXPECT_EQ(qobject_cast<ToolPage*>(page.get())->header()->statusLabel()->text(),
                      "Your battery is in good shape \u00B7 Step 1 of 3: charging to 100%");
            EXPECT_TRUE(store.isPageVisible());
        } else {
            EXPECT_TRUE(showsText(page.get(), "The charging helper isn't answering"));
        }
        // The switch writes through the store's one door.
        QAbstractButton* top = testing::findButton(page.get(), "Top Up to 100%");
        ASSERT_NE(top, nullptr);
        top->click();
        EXPECT_TRUE(store.settings().charge.topUp);
        QApplication::processEvents();
        EXPECT_NE(testing::findButton(page.get(), "Cancel Top Up"), nullptr);
    }
}

TEST(BatteryCarePage, TheUnsupportedNotice) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.helper->status.canStopCharging = false;
    rig.loop.runPending();
    auto page = pageFor(store);
    showAt(page.get(), 760);
    EXPECT_TRUE(showsText(page.get(), "This Mac or macOS version doesn't let apps control charging yet. Health, alerts and "
                                      "everything else still work."));
    EXPECT_FALSE(showsText(page.get(), "Limit charging"));
}

TEST(BatteryCarePage, EachHelperNotice) {
    struct Row {
        const char* name;
        std::function<void(StoreRig&)> setUp;
        HelperNoticeKind kind;
        QString title;
        QStringList buttons;
    };
    const std::vector<Row> rows = {
        {"install", [](StoreRig& r) { r.service.current = ChargeHelperService::Status::notRegistered; }, HelperNoticeKind::install,
         "Install the charging helper", {"Install Helper"}},
        {"approve", [](StoreRig& r) { r.service.current = ChargeHelperService::Status::requiresApproval; },
         HelperNoticeKind::approve, "Allow the charging helper", {"Open System Settings"}},
        {"replace",
         [](StoreRig& r) {
             r.service.current = ChargeHelperService::Status::notRegistered;
             r.service.legacyMissing = false;
         },
         HelperNoticeKind::replace, "Replace the old charging helper", {"Replace Helper"}},
        {"restart", [](StoreRig& r) { r.helper->status.legacyStillRunning = true; }, HelperNoticeKind::restart,
         "Restart to finish", {}},
    };
    for (const Row& row : rows) {
        StoreRig rig;
        BatteryCareStore& store = rig.start();
        row.setUp(rig);
        store.refreshInstallState();
        store.refreshHelperStatus();
        rig.loop.runPending();
        ASSERT_EQ(chargingCardNotice(store), row.kind) << row.name;
        auto page = pageFor(store);
        showAt(page.get(), 760);
        EXPECT_TRUE(showsText(page.get(), row.title)) << row.name;
        for (const QString& b : row.buttons) EXPECT_NE(testing::findButton(page.get(), b), nullptr) << row.name;
    }
}

TEST(BatteryCarePage, TheFiveNoticeSlotsInOrder) {
    StoreRig rig;
    BatteryState b = aBattery(50, true);
    b.maxCapacity = 3900; // worn: the health notice first
    b.charger = BatteryState::Charger{30, QString("USB-C"), false};
    b.voltage = 12.0;
    b.amperage = -1000;
    b.systemWatts = 40;
    rig.power.reading = b;
    rig.power.thermal = ThermalState::serious;
    rig.service.legacyMissing = true;
    BatteryCareStore& store = rig.start();
    rig.helper->status.isConfigured = false;
    rig.helper->status.config.reset();
    rig.loop.runPending();
    auto page = pageFor(store);
    page->show(); // a page coming on screen reads the helper again, which clears its last problem
    QApplication::processEvents();
    store.handleBatteryLink("vantrel://battery/topup", ChargeOrigin::link); // refused: the problem slot
    const auto notices = batteryNotices(store, true);
    std::vector<Slot> slots;
    for (const auto& n : notices) slots.push_back(n.slot);
    EXPECT_EQ(slots, (std::vector<Slot>{Slot::health, Slot::installation, Slot::settings, Slot::problem, Slot::charger, Slot::heat}));
    EXPECT_EQ(notices[1].kind, ToolNotice::Kind::problem);
    EXPECT_FALSE(notices[1].action.has_value()) << "the new helper is installed";
    EXPECT_EQ(notices[3].title, "Charging wasn't changed");
    EXPECT_EQ(notices[4].title, "Your 30 W charger can't keep up");
    showAt(page.get(), 760);
    EXPECT_TRUE(showsText(page.get(), "Apply My Settings"));
}

TEST(BatteryCarePage, NoticeRules) {
    StoreRig rig;
    rig.service.current = ChargeHelperService::Status::requiresApproval;
    BatteryCareStore& store = rig.start();
    auto n = batteryNotices(store, false);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, "Turn on Vantrel in System Settings \u203A General \u203A Login Items. Until then, macOS is in charge of charging.");
    EXPECT_EQ(batteryNotices(store, true)[0].message,
              "Turn on Vantrel in System Settings \u203A General \u203A Login Items & Extensions. Until then, macOS is in charge of charging.");
    rig.service.legacyMissing = false;
    store.refreshInstallState();
    n = batteryNotices(store, true);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].title, "An old charging helper is still installed") << "the approval notice gives way to the old helper's";
    EXPECT_EQ(n[0].action, "Open System Settings");
    EXPECT_EQ(n[0].kind, ToolNotice::Kind::warning);

    struct Ring {
        int percent;
        bool plugged;
        bool charging;
        QString colour;
    };
    for (const Ring& r : std::vector<Ring>{{20, false, false, "danger"}, {21, false, false, "accent"}, {15, true, false, "success"},
                                           {60, true, true, "success"}}) {
        BatteryState b = aBattery(r.percent, r.plugged);
        b.isCharging = r.charging;
        rig.power.reading = b;
        store.sampleState();
        EXPECT_EQ(batteryRingColor(store), r.colour) << r.percent;
    }
}

TEST(BatteryCarePage, PowerModesBlockWithAndWithoutTheHelper) {
    for (bool installed : {true, false}) {
        StoreRig rig;
        if (!installed) rig.service.current = ChargeHelperService::Status::notRegistered;
        BatteryCareStore& store = rig.start();
        rig.helper->status.canHighPowerMode = true;
        rig.loop.runPending();
        auto page = pageFor(store, true);
        showAt(page.get(), 760);
        EXPECT_EQ(showsText(page.get(), "High Power Mode on the charger"), installed);
        EXPECT_EQ(showsText(page.get(), "Install and allow the charging helper (on the Battery tab) to switch power modes "
                                        "automatically."),
                  !installed);
    }
}

TEST(BatteryCarePage, AMacWithoutABattery) {
    StoreRig rig({}, false);
    BatteryCareStore& store = rig.start();
    auto page = pageFor(store);
    showAt(page.get(), 760);
    EXPECT_EQ(qobject_cast<ToolPage*>(page.get())->header()->statusLabel()->text(), "No battery");
    EXPECT_EQ(batteryRingColor(store), "gray");
}

// Every tick measures new rates and a new order, so the slower tick that follows a hide changes the views:
// a page taken down while shown must not have them follow it mid-teardown.
TEST(BatteryCarePage, PageTakenDownWhileShownAndHidden) {
    StoreRig rig;
    double scale = 1;
    rig.adjust = [&scale](BatteryCareStore::Dependencies& d) {
        d.measureGroups = [&scale] {
            std::vector<EnergyGroup> out;
            const int count = 2 + int(scale) % 5;
            for (int i = 0; i < count; ++i) {
                EnergyGroup g;
                g.id = QStringLiteral("app.%1").arg(i);
                g.name = QStringLiteral("App %1").arg(i);
                g.watts = i == int(scale) % count ? 50 : i + 1;
                g.pids = g.rootPIDs = {1000 + i};
                out.push_back(g);
            }
            scale += 1;
            return out;
        };
    };
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    {
        auto page = pageFor(store);
        page->show();
        QApplication::processEvents();
        EXPECT_TRUE(store.isPageVisible());
        page->hide();
        QApplication::processEvents();
        EXPECT_FALSE(store.isPageVisible());
        page->show();
        QApplication::processEvents();
        EXPECT_TRUE(store.isPageVisible());
    }
    QApplication::processEvents();
    EXPECT_FALSE(store.isPageVisible());
    // A page shown again right after another was taken down keeps the page's pace.
    {
        auto first = pageFor(store);
        first->show();
        QApplication::processEvents();
        first.reset();
        auto second = pageFor(store);
        second->show();
        QApplication::processEvents();
        EXPECT_TRUE(store.isPageVisible());
    }
}

} // namespace
} // namespace vantrel
