#include "tools/battery_care/page/battery_tiles.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/battery_care/page/battery_care_page.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::aBattery;
using testing::StoreRig;

BatteryState reading(std::function<void(BatteryState&)> edit) {
    BatteryState s = aBattery(82, false);
    s.hardwarePercent = 80.64;
    s.temperature = 31.0;
    s.amperage = -800;
    edit(s);
    return s;
}

QStringList labels(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root)) out << l->text();
    return out;
}

QWidget* shown(QWidget* w, int width) {
    w->setPalette(makePalette(ColorScheme::light));
    w->setAutoFillBackground(true);
    w->resize(width, w->sizeHint().height());
    w->show();
    QApplication::processEvents();
    w->resize(width, std::max(w->heightForWidth(width), w->sizeHint().height()));
    QApplication::processEvents();
    return w;
}

} // namespace

TEST(BatteryTiles, ChargeAndHealth) {
    auto tiles = batteryTiles(reading([](BatteryState& s) {
        s.isPluggedIn = true;
        s.maxCapacity = 4312;
        s.cycleCount = 812;
    }));
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0], (BatteryTileSpec{"Charge", "battery.75percent", "Plugged in", "82%", "The battery itself reads 80.6%."}));
    EXPECT_EQ(tiles[1], (BatteryTileSpec{"Health", "heart", "Fine", "86%", "812 of 1000 cycles \u00B7 4312 of 5000 mAh"}));
    EXPECT_EQ(batteryTiles(reading([](BatteryState& s) { s.isCharging = s.isPluggedIn = true; }))[0].verdict, "Charging");
    EXPECT_EQ(batteryTiles(reading([](BatteryState&) {}))[0].verdict, "On battery");

    struct Case {
        int max, design;
        const char* verdict;
    };
    for (const Case& c : {Case{4500, 5000, "Good"}, Case{5200, 5000, "Good"}, Case{4000, 5000, "Fine"},
                          Case{39995, 50000, "Worn"}, Case{3000, 0, "Good"}}) {
        EXPECT_EQ(batteryTiles(reading([&](BatteryState& s) {
                      s.maxCapacity = c.max;
                      s.designCapacity = c.design;
                  }))[1].verdict,
                  c.verdict)
            << c.max << "/" << c.design;
    }
}

TEST(BatteryTiles, TemperatureAndPower) {
    struct TempCase {
        std::optional<double> t;
        const char* verdict;
        const char* value;
        const char* note;
    };
    const TempCase temps[] = {
        {std::nullopt, "Unknown", "\u2014", "Batteries last longest below 35\u00B0."},
        {29.9, "Cool", "29.9\u00B0", "Batteries last longest below 35\u00B0."},
        {35.9, "Normal", "35.9\u00B0", "Batteries last longest below 35\u00B0."},
        {36.0, "Warm", "36.0\u00B0", "Heat wears batteries fastest."},
        {40.0, "Hot", "40.0\u00B0", "Heat wears batteries fastest."},
    };
    for (const TempCase& c : temps) {
        const BatteryTileSpec tile = batteryTiles(reading([&](BatteryState& s) { s.temperature = c.t; }))[2];
        EXPECT_EQ(tile.verdict, c.verdict);
        EXPECT_EQ(tile.value, c.value);
        EXPECT_EQ(tile.note, c.note);
    }

    struct PowerCase {
        double system;
        const char* verdict;
        const char* value;
    };
    for (const PowerCase& c : {PowerCase{7.99, "Light", "8.0 W"}, PowerCase{8.0, "Moderate", "8.0 W"},
                               PowerCase{25.0, "Heavy", "25.0 W"}}) {
        const BatteryTileSpec tile = batteryTiles(reading([&](BatteryState& s) { s.systemWatts = c.system; }))[3];
        EXPECT_EQ(tile.verdict, c.verdict) << c.system;
        EXPECT_EQ(tile.value, c.value) << c.system;
    }
    EXPECT_EQ(batteryTiles(reading([](BatteryState& s) { s.minutesRemaining = 125; }))[3].note,
              "About 2 h 5 min left at this rate.");
    EXPECT_EQ(batteryTiles(reading([](BatteryState&) {}))[3].note, "Your Mac's draw right now.");
    EXPECT_EQ(batteryTiles(reading([](BatteryState& s) {
                  s.isPluggedIn = true;
                  s.minutesRemaining = 40;
                  s.charger = BatteryState::Charger{96, std::nullopt, false};
              }))[3].note,
              "From a 96 W charger.");
}

TEST(PowerFlow, SentenceNodesAndArrows) {
    const PowerFlowSpec charging = powerFlow(reading([](BatteryState& s) {
        s.isPluggedIn = s.isCharging = true;
        s.charger = BatteryState::Charger{96, std::nullopt, false};
        s.chargerInWatts = 45.0;
        s.voltage = 12.5;
        s.amperage = 2000;
    }));
    EXPECT_EQ(charging.sentence, "The charger powers your Mac and charges the battery.");
    EXPECT_EQ(charging.toMac, (PowerFlowSpec::Arrow{false, true, "45.0 W"}));
    EXPECT_EQ(charging.toBattery, (PowerFlowSpec::Arrow{false, true, "25.0 W"}));
    EXPECT_EQ(charging.battery, (PowerFlowSpec::Node{"battery.100percent.bolt", "Battery", "+25.0 W", true}));
    EXPECT_EQ(charging.charger, (PowerFlowSpec::Node{"powerplug.fill", "Charger", "96 W max", true}));
    EXPECT_EQ(charging.mac, (PowerFlowSpec::Node{"laptopcomputer", "Your Mac", "20.0 W", true}));

    const PowerFlowSpec resting = powerFlow(reading([](BatteryState& s) {
        s.isPluggedIn = true;
        s.voltage = 12.5;
        s.amperage = -12; // -0.15 W
    }));
    EXPECT_EQ(resting.sentence, "The charger powers your Mac directly; the battery is resting.");
    EXPECT_EQ(resting.toBattery, (PowerFlowSpec::Arrow{true, false, " "}));
    EXPECT_EQ(resting.battery, (PowerFlowSpec::Node{"battery.75percent", "Battery", "Resting", false}));
    EXPECT_EQ(resting.toMac, (PowerFlowSpec::Arrow{false, true, "0.0 W"}));
    EXPECT_EQ(resting.charger.value, "Not connected");

    const PowerFlowSpec helping = powerFlow(reading([](BatteryState& s) {
        s.isPluggedIn = true;
        s.voltage = 10.0;
        s.amperage = -800; // -8.0 W
    }));
    EXPECT_EQ(helping.sentence, "Plugged in, but the battery is helping: the charger alone isn't enough, or Vantrel is running "
                                "it down to the limit.");
    EXPECT_EQ(helping.toBattery, (PowerFlowSpec::Arrow{true, true, "8.0 W"}));
    EXPECT_EQ(helping.battery.value, "-8.0 W");

    const PowerFlowSpec unplugged = powerFlow(reading([](BatteryState&) {}));
    EXPECT_EQ(unplugged.sentence, "On battery: the battery powers your Mac.");
    EXPECT_EQ(unplugged.charger, (PowerFlowSpec::Node{"powerplug.fill", "Charger", "Not connected", false}));
    EXPECT_EQ(unplugged.toMac, (PowerFlowSpec::Arrow{false, false, " "}));
}

TEST(BatteryTilesView, NoReadingTakesNoSpaceAndAReadingShowsBoth) {
    StoreRig rig({}, false);
    BatteryCareStore& store = rig.start();
    auto box = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(box.get());
    QWidget* cards = makeBatteryCards(store);
    QWidget* flow = makePowerFlowCard(store);
    layout->addWidget(cards);
    layout->addWidget(flow);
    shown(box.get(), 900);
    EXPECT_FALSE(cards->isVisible());
    EXPECT_FALSE(flow->isVisible());
    EXPECT_TRUE(labels(box.get()).isEmpty());

    rig.power.reading = reading([](BatteryState& s) { s.minutesRemaining = 125; });
    store.sampleState();
    QApplication::processEvents();
    EXPECT_TRUE(cards->isVisible());
    EXPECT_TRUE(flow->isVisible());
    EXPECT_TRUE(labels(box.get()).contains("Power Flow"));
    EXPECT_TRUE(labels(box.get()).contains("About 2 h 5 min left at this rate."));

    // A new reading changes the texts in place.
    const auto tilesBefore = cards->findChildren<QWidget*>("batteryTile");
    rig.power.reading->percent = 47;
    rig.power.reading->isPluggedIn = true;
    rig.power.reading->amperage = 0;
    store.sampleState();
    QApplication::processEvents();
    EXPECT_EQ(cards->findChildren<QWidget*>("batteryTile"), tilesBefore);
    EXPECT_TRUE(labels(box.get()).contains("47%"));
    EXPECT_TRUE(labels(box.get()).contains("The charger powers your Mac directly; the battery is resting."));

    rig.power.reading.reset();
    store.sampleState();
    QApplication::processEvents();
    EXPECT_FALSE(cards->isVisible());
    EXPECT_FALSE(flow->isVisible());
}

// A new value that fits is only repainted; one that needs more room still gets it.
TEST(BatteryTilesView, EveryValueHasTheRoomItNeedsAfterANewReading) {
    StoreRig rig;
    rig.power.reading = reading([](BatteryState& s) {
        s.percent = 5;
        s.amperage = 0;
    });
    BatteryCareStore& store = rig.start();
    auto box = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(box.get());
    layout->addWidget(makeBatteryCards(store));
    layout->addWidget(makePowerFlowCard(store));
    shown(box.get(), 760);
    for (int step = 0; step < 3; ++step) {
        rig.power.reading->percent = step == 1 ? 100 : 7;
        rig.power.reading->isCharging = step == 1;
        rig.power.reading->isPluggedIn = step == 1;
        rig.power.reading->amperage = step == 1 ? 9000 : -20000;
        rig.power.reading->voltage = step == 1 ? 12.5 : 20;
        store.sampleState();
        QApplication::processEvents();
        for (QLabel* l : box->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->wordWrap()) continue;
            EXPECT_GE(l->width(), l->sizeHint().width()) << qPrintable(l->text()) << " at step " << step;
            EXPECT_GE(l->height(), l->sizeHint().height()) << qPrintable(l->text()) << " at step " << step;
        }
    }
    EXPECT_TRUE(labels(box.get()).contains("-400.0 W"));
}

TEST(BatteryTilesView, OneRowFrom842PointsElseTwoByTwo) {
    struct Case {
        const char* what;
        std::function<void(BatteryState&)> edit;
        int width;
    };
    const Case cases[] = {
        {"on battery, wide", [](BatteryState& s) { s.minutesRemaining = 125; }, 900},
        {"charging from a 96 W charger, narrow",
         [](BatteryState& s) {
             s.isPluggedIn = s.isCharging = true;
             s.charger = BatteryState::Charger{96, std::nullopt, false};
             s.chargerInWatts = 45.0;
             s.voltage = 12.5;
             s.amperage = 2000;
         },
         700},
        {"plugged in, the battery helping, hot",
         [](BatteryState& s) {
             s.isPluggedIn = true;
             s.temperature = 41.2;
             s.voltage = 10.0;
             s.amperage = -800;
             s.maxCapacity = 3900;
         },
         842},
        {"plugged in, resting, no temperature",
         [](BatteryState& s) {
             s.isPluggedIn = true;
             s.temperature.reset();
             s.amperage = 0;
         },
         841},
    };
    for (const Case& c : cases) {
        StoreRig rig;
        rig.power.reading = reading(c.edit);
        BatteryCareStore& store = rig.start();
        auto box = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(box.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(24);
        QWidget* cards = makeBatteryCards(store);
        layout->addWidget(cards);
        layout->addWidget(makePowerFlowCard(store));
        shown(box.get(), c.width);
        auto* tiles = cards->findChild<QWidget*>("batteryTiles");
        ASSERT_TRUE(tiles) << c.what;
        EXPECT_EQ(tiles->property("oneRow").toBool(), c.width >= 842) << c.what;
        const auto all = tiles->findChildren<QWidget*>("batteryTile");
        ASSERT_EQ(all.size(), 4);
        const bool sameRow = all[0]->geometry().top() == all[3]->geometry().top();
        EXPECT_EQ(sameRow, c.width >= 842) << c.what;
        testing::saveScreenshot(box.get(), testing::nextScreenshotName());
    }
}

} // namespace vantrel

namespace vantrel {

TEST(BatteryCarePageCards, TheBatteryTabOpensWithTilesFlowChargingThenHistory) {
    StoreRig rig;
    rig.power.reading = reading([](BatteryState& s) { s.minutesRemaining = 125; });
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    std::unique_ptr<QWidget> page(makeBatteryCarePage(store));
    shown(page.get(), 900);
    page->resize(900, 2000);
    QApplication::processEvents();
    auto top = [&](const char* name) {
        QWidget* w = page->findChild<QWidget*>(name);
        EXPECT_TRUE(w && w->isVisible()) << name;
        return w ? w->mapTo(page.get(), QPoint(0, 0)).y() : -1;
    };
    const int tiles = top("batteryCards"), flow = top("powerFlowCard"), history = top("batteryHistoryCard");
    int charging = -1;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->text() == "Limit charging" && l->isVisible()) charging = l->mapTo(page.get(), QPoint(0, 0)).y();
    EXPECT_LT(tiles, flow);
    EXPECT_LT(flow, charging);
    EXPECT_LT(charging, history);
    testing::saveScreenshot(page.get(), testing::nextScreenshotName());
}

} // namespace vantrel
