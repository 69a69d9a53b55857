#include "tools/battery_care/page/battery_history_card.h"

#include "kit/testing/test_environment.h"
#include "kit/ui/view_test_support.h"
#include "platform/alerts/alerts.h"
#include "platform/panels/save_panel.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantrel {

void PrintTo(const LifetimeTile& t, std::ostream* os) {
    *os << t.label.toStdString() << ": " << t.value.toStdString() << " / " << t.detail.value_or("(none)").toStdString();
}
void PrintTo(const ReportRow& r, std::ostream* os) { *os << r.label.toStdString() << ": " << r.value.toStdString(); }

namespace {

using testing::aBattery;
using testing::StoreRig;

const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QTimeZone kBerlin("Europe/Berlin");

// `count` days ending yesterday (the rig's clock), health falling from `from` to `to`.
BatteryHistory days(int count, double from, double to, bool withTemperature = true) {
    BatteryHistory h;
    const QDateTime end(QDate(2026, 12, 16), QTime(0, 0), kBerlin);
    for (int i = 0; i < count; ++i) {
        BatteryDay d;
        d.date = end.addDays(i - count + 1);
        d.health = count == 1 ? from : from + (to - from) * double(i) / double(count - 1);
        d.maxCapacity = int(d.health * 5000);
        d.cycles = 300 + i / 3;
        if (withTemperature) {
            d.minTemperature = 18.4 + (i % 5);
            d.maxTemperature = 33.0 + (i % 9);
            d.temperatureTotal = 30.0 * 60;
            d.temperatureSamples = 60;
        }
        d.minVoltage = 11.42;
        d.maxVoltage = 12.96;
        d.maxChargeWatts = 54.6;
        d.maxDrainWatts = 31.2;
        d.minutesOnBattery = 95;
        h.days.push_back(d);
    }
    return h;
}

QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root)) out << l->text();
    return out;
}

void show(QWidget* w, int width) {
    w->setPalette(makePalette(ColorScheme::light));
    w->setAutoFillBackground(true);
    w->resize(width, 200);
    w->show();
    QApplication::processEvents();
    const int forWidth = w->layout() ? w->layout()->totalMinimumHeightForWidth(width) : -1;
    w->resize(width, forWidth > 0 ? forWidth : w->sizeHint().height());
    QApplication::processEvents();
}

} // namespace

TEST(BatteryHistoryCard, ForecastPhrase) {
    const double day = 86400;
    struct Case {
        double seconds;
        const char* phrase;
    };
    for (const Case& c : {Case{30 * day, "in about 1 month"}, Case{59 * day, "in about 1 month"}, Case{-5 * day, "in about 1 month"},
                          Case{60 * day, "in about 2 months"}, Case{359 * day, "in about 11 months"},
                          Case{365 * day, "about 1 year away"}, Case{1.4 * 365 * day, "about 1 year away"},
                          Case{1.5 * 365 * day, "about 2 years away"}, Case{3.2 * 365 * day, "about 3 years away"}})
        EXPECT_EQ(forecastPhrase(c.seconds), c.phrase) << c.seconds / day;
}

TEST(BatteryHistoryCard, SubtitleFromTheReadingAndTheHistory) {
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    BatteryState s = aBattery();
    EXPECT_EQ(healthForecastText(std::nullopt, days(100, 0.95, 0.9), now), "");
    s.maxCapacity = 3999;
    EXPECT_EQ(healthForecastText(s, {}, now), "It's below 80%, where macOS suggests a battery service.");
    s.maxCapacity = 4000; // exactly 80 %: not below
    EXPECT_EQ(healthForecastText(s, {}, now), "At 80% of new. A forecast appears after a few weeks of history.");
    s.maxCapacity = 4600;
    EXPECT_EQ(healthForecastText(s, days(20, 0.95, 0.9), now), "At 92% of new. A forecast appears after a few weeks of history.");
    // 0.95 to 0.90 over 100 days: 0.80 about 200 days after yesterday.
    EXPECT_EQ(healthForecastText(s, days(101, 0.95, 0.90), now),
              "At this rate it reaches 80%, where macOS suggests a service, in about 6 months.");
    EXPECT_EQ(healthForecastText(s, days(101, 0.99, 0.985), now),
              "At this rate it reaches 80%, where macOS suggests a service, about 10 years away.");
}

TEST(BatteryHistoryCard, LifetimeTilesAndSinceLine) {
    BatteryHistory::Lifetime l;
    l.since = QDateTime(QDate(2026, 3, 4), QTime(0, 0), kBerlin);
    l.minTemperature = 18.4;
    l.maxTemperature = 41.5;
    l.averageTemperature = 29.5;
    l.minVoltage = 11.416;
    l.maxVoltage = 12.956;
    l.maxChargeWatts = 54.6;
    l.maxDrainWatts = 31.2;
    l.hoursOnBattery = 212.5;
    EXPECT_EQ(lifetimeTiles(l), (std::vector<LifetimeTile>{
                                    {"Temperature", "18\u201342\u00B0", QString("Average 30\u00B0")},
                                    {"Voltage", "11.42\u201312.96 V", std::nullopt},
                                    {"Fastest charge", "55 W", std::nullopt},
                                    {"Heaviest use", "31 W", std::nullopt},
                                    {"On battery", "212 hours", std::nullopt},
                                }));
    EXPECT_EQ(lifetimeSinceText(l, kUS, kBerlin), "Since Mar 4, 2026, while Vantrel was open.");
    l.maxTemperature.reset();
    l.averageTemperature.reset();
    l.minVoltage.reset();
    const auto tiles = lifetimeTiles(l);
    EXPECT_EQ(tiles[0], (LifetimeTile{"Temperature", "\u2013", std::nullopt}));
    EXPECT_EQ(tiles[1].value, "\u2013");
}

TEST(BatteryHistoryCard, ChartShowsTheNewestYear) {
    const BatteryHistory h = days(400, 1.0, 0.9);
    const auto shown = chartDays(h);
    ASSERT_EQ(shown.size(), 365u);
    EXPECT_EQ(shown.front().date, h.days[35].date);
    EXPECT_EQ(chartDays(days(1, 1.0, 1.0)).size(), 1u);
}

TEST(BatteryReport, FileNameAndRows) {
    for (const QLocale& locale : {kUS, QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany)}) {
        const QString name = reportFileName(QDate(2026, 12, 16), locale);
        EXPECT_FALSE(name.contains('/')) << name.toStdString();
        EXPECT_TRUE(name.startsWith("Battery Report ") && name.endsWith(".pdf")) << name.toStdString();
    }
    EXPECT_EQ(reportFileName(QDate(2026, 12, 16), QLocale(QLocale::English, QLocale::UnitedKingdom)), "Battery Report 16-12-2026.pdf");

    BatteryState s = aBattery();
    s.maxCapacity = 4312;
    s.cycleCount = 812;
    s.temperature = 31.44;
    EXPECT_EQ(reportRows(s, days(30, 0.9, 0.86), kUS, kBerlin),
              (std::vector<ReportRow>{{"Health", "86% of its original capacity"},
                                      {"Capacity", "4312 mAh now, 5000 mAh when new"},
                                      {"Cycles", "812 of the 1000 it's designed for"},
                                      {"Temperature now", "31.4 \u00B0C"},
                                      {"Recorded since", "November 17, 2026"},
                                      {"Highest temperature", "41 \u00B0C"},
                                      {"Condition", "Normal"}}));
    s.temperature.reset();
    s.maxCapacity = 3999;
    EXPECT_EQ(reportRows(s, days(3, 0.8, 0.8, false), kUS, kBerlin),
              (std::vector<ReportRow>{{"Health", "80% of its original capacity"},
                                      {"Capacity", "3999 mAh now, 5000 mAh when new"},
                                      {"Cycles", "812 of the 1000 it's designed for"},
                                      {"Recorded since", "December 14, 2026"},
                                      {"Condition", "Service recommended (below 80%)"}}));
    s.maxCapacity = 4000;
    EXPECT_EQ(reportRows(s, {}, kUS, kBerlin).back(), (ReportRow{"Condition", "Normal"}));
    EXPECT_EQ(reportRows(s, {}, kUS, kBerlin).size(), 4u);
    const QString subtitle = reportSubtitle("", QDateTime(QDate(2026, 12, 17), QTime(9, 5), Qt::UTC), kUS, kBerlin);
    EXPECT_EQ(QString(subtitle).replace(QChar(0x202F), ' '), "Mac \u00B7 December 17, 2026 at 10:05 AM");
}

TEST(BatteryReport, SavedRevealedCancelledOrRefused) {
    const QString folder = vantrel::testing::makeTempDir("battery-report");
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    ScriptedSavePanel panel(folder);
    ScriptedAlerts alerts;
    const ReportServices services{&panel, &alerts, "Studio Laptop", kUS};

    saveBatteryReport(store, services); // confirms the proposed name in the folder
    ASSERT_EQ(panel.shown().size(), 1u);
    EXPECT_EQ(panel.shown()[0].proposedName, "Battery Report 12-17-26.pdf");
    EXPECT_EQ(panel.shown()[0].allowedTypes, QStringList{"pdf"});
    const QString saved = folder + "/Battery Report 12-17-26.pdf";
    ASSERT_EQ(panel.revealed(), QStringList{saved});
    QFile pdf(saved);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 612.000000 792.000000]")) << "one US Letter page"
                                                           << bytes.mid(bytes.indexOf("/MediaBox"), 40).toStdString();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1) << "one page";
    EXPECT_FALSE(QFile::exists(saved + ".partial"));

    panel.enqueueAnswer(std::nullopt); // Cancel
    saveBatteryReport(store, services);
    EXPECT_EQ(panel.revealed().size(), 1);
    EXPECT_TRUE(alerts.shown().empty());

    panel.enqueueAnswer(folder + "/no such folder/report.pdf");
    saveBatteryReport(store, services);
    EXPECT_EQ(panel.revealed().size(), 1) << "nothing to reveal";
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, "The battery report couldn't be saved.");

    StoreRig none({}, false);
    BatteryCareStore& empty = none.start();
    const std::size_t asked = panel.shown().size();
    saveBatteryReport(empty, services);
    EXPECT_EQ(panel.shown().size(), asked) << "no reading: no panel";
}

TEST(BatteryHistoryCardView, EveryState) {
    struct Case {
        const char* what;
        bool battery;
        int days;
        double to;
        const char* subtitle;
        bool chart;
    };
    const Case cases[] = {
        {"no battery", false, 0, 1, "", false},
        {"first day", true, 1, 0.9, "At 90% of new. A forecast appears after a few weeks of history.", false},
        {"two days", true, 2, 0.9, "At 90% of new. A forecast appears after a few weeks of history.", true},
        {"400 days, falling", true, 400, 0.86, "At this rate it reaches 80%, where macOS suggests a service, in about 8 months.", true},
        {"worn", true, 60, 0.78, "It's below 80%, where macOS suggests a battery service.", true},
    };
    for (const Case& c : cases) {
        const QString folder = vantrel::testing::makeTempDir("history-card");
        if (c.days > 0) {
            ASSERT_TRUE(days(c.days, 0.95, c.to).save(folder));
        }
        StoreRig rig(folder, c.battery);
        if (c.battery) {
            rig.power.reading->maxCapacity = int(c.to * 5000);
        }
        BatteryCareStore& store = rig.start();
        ScriptedSavePanel panel;
        // Placed as the page places it: in a column that ends in a stretch.
        std::unique_ptr<QWidget> card = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(card.get());
        column->addWidget(makeBatteryHistoryCard(store, {&panel, nullptr, "Mac", kUS}));
        column->addStretch();
        show(card.get(), 760);
        const QStringList texts = visibleTexts(card.get());
        EXPECT_TRUE(texts.contains("Health and History")) << c.what;
        if (*c.subtitle) {
            EXPECT_TRUE(texts.contains(c.subtitle)) << c.what << texts.join(" | ").toStdString();
        }
        EXPECT_EQ(texts.contains("Vantrel saves the battery's health once a day. The chart fills in from tomorrow."), !c.chart) << c.what;
        QWidget* chart = nullptr;
        for (QWidget* w : card->findChildren<QWidget*>())
            if (w->accessibleName() == "Battery health over time") chart = w;
        EXPECT_EQ(chart != nullptr, c.chart) << c.what;
        EXPECT_EQ(texts.contains("Fastest charge"), c.days > 0) << c.what;
        auto* button = card->findChild<QAbstractButton*>("saveBatteryReport");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isEnabled(), c.battery) << c.what;
        vantrel::testing::saveScreenshot(card.get(), vantrel::testing::nextScreenshotName());
    }
}

TEST(BatteryReport, ThePage) {
    BatteryState s = aBattery();
    s.maxCapacity = 4312;
    s.cycleCount = 812;
    s.temperature = 31.4;
    std::unique_ptr<QWidget> page(
        makeReportPage(s, days(200, 0.95, 0.86), "Studio Laptop", QDateTime(QDate(2026, 12, 17), QTime(9, 5), Qt::UTC), kUS, kBerlin));
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->size(), QSize(612, 792));
    const QStringList texts = visibleTexts(page.get());
    EXPECT_TRUE(texts.contains("Battery Report"));
    EXPECT_TRUE(texts.contains("Made with Vantrel. Figures come from the battery's own readings."));
    EXPECT_TRUE(texts.contains("Service recommended (below 80%)") == false);
    vantrel::testing::saveScreenshot(page.get(), vantrel::testing::nextScreenshotName());
}

} // namespace vantrel
