#include "helper/legacy_helper_migration.h"

#include "kit/testing/test_environment.h"
#include "platform/charge/charge_system.h"
#include "platform/core/property_list.h"
#include "platform/sim/sim_shared_state.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;

QByteArray job(int arguments = 2, bool machServices = true) {
    QVariantList args{QStringLiteral("/Applications/Vantrel.app/Contents/MacOS/Vantrel"), QStringLiteral("--battery-helper")};
    while (args.size() < arguments) args << QStringLiteral("--extra");
    QVariantMap map{{"Label", LegacyHelperMigration::label()}, {"ProgramArguments", args}};
    if (machServices) map["MachServices"] = QVariantMap{{LegacyHelperMigration::label(), true}};
    return plist::toXml(map);
}

struct Fixture {
    explicit Fixture(const char* name) : base(testing::makeTempDir(name)), shared(base + "/shared.json") {
        ::chmod(base.toLocal8Bit(), 0755);
        daemons = base + "/Library/LaunchDaemons/";
        data = base + "/Library/Application Support/Vantrel/";
        QDir().mkpath(daemons);
        QDir().mkpath(data);
        for (const QString& d : QStringList{base + "/Library", base + "/Library/LaunchDaemons", base + "/Library/Application Support", data})
            ::chmod(d.toLocal8Bit(), 0755);
        pmset = std::make_unique<SimPowerSettingsTool>(shared, "{}");
    }
    void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        ::chmod(path.toLocal8Bit(), 0600);
    }
    LegacyHelperMigration::Outcome run(bool loaded, int bootoutStatus = 0) {
        bool isLoaded = loaded;
        auto launchctl = [&](const QStringList& args) {
            calls << args.join(' ');
            if (args[0] == "print") return isLoaded ? 0 : 113;
            if (bootoutStatus == 0) isLoaded = false;
            return bootoutStatus;
        };
        LegacyHelperMigration m(base, launchctl, *pmset, [this](const QString& l) { logged << l; }, {std::uint32_t(::geteuid())});
        return m.run();
    }
    QString base, daemons, data;
    SimSharedState shared;
    std::unique_ptr<SimPowerSettingsTool> pmset;
    QStringList calls, logged;
};

const QByteArray kSettings = QByteArray::fromStdString(
    Json{{"config", ChargeConfig{}.toJson()}, {"lastCalibrationRequest", 3}, {"calibration", "toLow"}}.dump());

TEST(LegacyHelperMigration, TakesOverOnceTheOldJobIsGone) {
    Fixture f("legacy-takeover");
    const QString plistPath = f.daemons + LegacyHelperMigration::label() + ".plist";
    f.put(plistPath, job());
    f.put(f.data + "battery-helper.json", kSettings);
    f.put(f.data + "lid-awake", "");
    const auto out = f.run(true);
    EXPECT_FALSE(out.legacyStillRunning);
    ASSERT_TRUE(out.carried);
    EXPECT_EQ(out.carried->lastCalibrationRequest, 3);
    EXPECT_EQ(out.carried->calibration, CalibrationStep::toLow);
    EXPECT_FALSE(QFile::exists(plistPath));
    EXPECT_FALSE(QFile::exists(f.data + "battery-helper.json"));
    EXPECT_FALSE(QFile::exists(f.data + "lid-awake"));
    EXPECT_TRUE(f.logged.isEmpty());
}

TEST(LegacyHelperMigration, WaitsWhileTheOldJobStaysLoaded) {
    Fixture f("legacy-waits");
    f.put(f.daemons + LegacyHelperMigration::label() + ".plist", job());
    f.put(f.data + "battery-helper.json", kSettings);
    const auto out = f.run(true, 5);
    EXPECT_TRUE(out.legacyStillRunning);
    EXPECT_FALSE(out.carried);
    EXPECT_TRUE(QFile::exists(f.data + "battery-helper.json"));
    EXPECT_EQ(f.logged, (QStringList{"launchctl bootout of the old helper returned 5.",
                                     "The old charging helper is still loaded; the new one waits before controlling charging."}));
}

TEST(LegacyHelperMigration, LeavesForeignJobsAloneAndDropsBadSettings) {
    struct Row {
        const char* name;
        QByteArray plist;
        QByteArray settings;
        bool carried;
        bool plistStays;
    };
    const Json bad = Json{{"config", [] { ChargeConfig c; c.limit = 40; return c.toJson(); }()}, {"lastCalibrationRequest", 0}};
    const Row rows[] = {
        {"three arguments", job(3), kSettings, true, true},
        {"no mach services", job(2, false), kSettings, true, true},
        {"limit 40", job(), QByteArray::fromStdString(bad.dump()), false, false},
        {"request too high", job(), QByteArray::fromStdString(Json{{"config", ChargeConfig{}.toJson()}, {"lastCalibrationRequest", 1000001}}.dump()), false, false},
        {"no request", job(), QByteArray::fromStdString(Json{{"config", ChargeConfig{}.toJson()}}.dump()), false, false},
        {"bare settings", job(), QByteArray::fromStdString(Json{{"config", ChargeConfig{}.toJson()}, {"lastCalibrationRequest", 0}}.dump()), true, false},
    };
    for (const auto& row : rows) {
        Fixture f("legacy-rows");
        const QString plistPath = f.daemons + LegacyHelperMigration::label() + ".plist";
        f.put(plistPath, row.plist);
        f.put(f.data + "battery-helper.json", row.settings);
        const auto out = f.run(false);
        EXPECT_FALSE(out.legacyStillRunning) << row.name;
        EXPECT_EQ(out.carried.has_value(), row.carried) << row.name;
        EXPECT_EQ(QFile::exists(plistPath), row.plistStays) << row.name;
        EXPECT_FALSE(QFile::exists(f.data + "battery-helper.json")) << row.name;
        EXPECT_EQ(f.calls, QStringList{"print system/" + LegacyHelperMigration::label()} + QStringList{"print system/" + LegacyHelperMigration::label()}) << row.name;
    }
}

} // namespace
} // namespace vantrel
