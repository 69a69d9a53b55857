#include "tools/color_picker/model/color_history.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/files/serial_file_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }
const ColorOrigin kTyped{ColorOrigin::Kind::typed, {}, false, {}};

struct HistoryTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    QString folder() const { return dir.filePath("Color Picker"); }
    QString file() const { return QDir(folder()).filePath("history.json"); }

    nlohmann::json onDisk(ColorHistory& h) {
        h.writer().waitForIdle();
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(f.readAll().toStdString());
    }
    void place(const QByteArray& bytes) {
        QDir().mkpath(folder());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(HistoryTest, RecordingMovesLookAlikesFrontAndKeepsTheLimit) {
    ColorHistory h(folder(), clock);
    for (int i = 0; i < 50; ++i)
        h.add(grey(i), kTyped, 50);
    ASSERT_EQ(h.entries().size(), 50u);
    EXPECT_EQ(h.entries().front().color, grey(49));

    h.add(grey(200), kTyped, 50); // drops the oldest
    EXPECT_EQ(h.entries().size(), 50u);
    EXPECT_EQ(h.entries().back().color, grey(1));

    const auto third = h.entries()[2];
    clock.advance(5);
    const ColorOrigin screen{ColorOrigin::Kind::screen, "Display", true, std::vector<double>{0.1, 0.2, 0.3}};
    const auto again = h.add(ColorValue{RGBSpace::sRGB, third.color.red + 0.0005, third.color.green, third.color.blue, 1},
                             screen, 50);
    EXPECT_EQ(h.entries().size(), 50u);
    EXPECT_EQ(h.entries().front(), again);
    EXPECT_NE(again.id, third.id);
    EXPECT_EQ(again.date, clock.now());
    EXPECT_EQ(std::count_if(h.entries().begin(), h.entries().end(),
                            [&](const auto& e) { return e.color.looksSame(third.color); }),
              1);
    EXPECT_EQ(onDisk(h).size(), 50u);
}

TEST_F(HistoryTest, LimitsTrimAndRemove) {
    ColorHistory h(folder(), clock);
    h.add(grey(1), kTyped, 0);
    EXPECT_TRUE(h.entries().empty());
    EXPECT_EQ(onDisk(h), nlohmann::json::array());

    for (int i = 0; i < 30; ++i)
        h.add(grey(i), kTyped, 50);
    h.trim(10);
    ASSERT_EQ(h.entries().size(), 10u);
    EXPECT_EQ(h.entries().back().color, grey(20));
    h.trim(50);
    EXPECT_EQ(h.entries().size(), 10u);

    const QUuid gone = h.entries()[3].id;
    h.remove(gone);
    EXPECT_EQ(h.entries().size(), 9u);
    EXPECT_EQ(onDisk(h).size(), 9u);

    h.clear();
    EXPECT_TRUE(h.entries().empty());
    h.writer().waitForIdle();
    EXPECT_FALSE(QFile::exists(file()));
    h.add(grey(7), kTyped, 50);
    EXPECT_EQ(onDisk(h).size(), 1u);
}

TEST_F(HistoryTest, SavesAndLoadsEntriesWithTheirOrigins) {
    const ColorOrigin sampled{ColorOrigin::Kind::image, {}, false, std::vector<double>{0.25, 0.5, 1}};
    {
        ColorHistory h(folder(), clock);
        h.add(ColorValue{RGBSpace::displayP3, 0, 1, 0, 0.5}, sampled, 50);
        h.add(grey(9), ColorOrigin{ColorOrigin::Kind::systemSampler, "Display P3", true, {}}, 50);
        const auto json = onDisk(h);
        EXPECT_FALSE(json[1]["origin"].contains("profile"));
        EXPECT_EQ(json[1]["origin"]["sourceComponents"], nlohmann::json::parse("[0.25,0.5,1.0]"));
        EXPECT_FALSE(json[0]["origin"].contains("sourceComponents"));
        EXPECT_TRUE(json[0]["date"].is_number());
    }
    {
        ColorHistory h(folder(), clock);
        h.load();
        h.add(grey(3), kTyped, 50);
        h.writer().waitForIdle();
    }
    ColorHistory loaded(folder(), clock);
    int changed = 0;
    QObject::connect(&loaded, &ColorHistory::entriesChanged, [&] { ++changed; });
    loaded.load();
    ASSERT_EQ(loaded.entries().size(), 3u);
    EXPECT_EQ(loaded.entries()[2].origin, sampled);
    EXPECT_EQ(changed, 1);
    loaded.setEntries(loaded.entries());
    EXPECT_EQ(changed, 1);
}

TEST_F(HistoryTest, DamagedFileIsKeptAsideAndHistoryStartsEmpty) {
    ColorHistory good(folder(), clock);
    good.add(grey(1), kTyped, 50);
    auto json = onDisk(good);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"entry without date", [&] {
             auto j = json;
             j[0].erase("date");
             return QByteArray::fromStdString(j.dump());
         }()},
        {"origin without isProfileVerified", [&] {
             auto j = json;
             j[0]["origin"].erase("isProfileVerified");
             return QByteArray::fromStdString(j.dump());
         }()},
        {"unknown origin kind", [&] {
             auto j = json;
             j[0]["origin"]["kind"] = "camera";
             return QByteArray::fromStdString(j.dump());
         }()},
        {"not an array", "{\"entries\": []}"},
        {"not JSON", "\x01garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.bytes);
        const QString aside = damagedCopyPath(file(), clock.now());
        QFile::remove(aside);
        ColorHistory h(folder(), clock);
        h.load();
        EXPECT_TRUE(h.entries().empty());
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        // The next save replaces the damaged file, the copy stays.
        h.add(grey(5), kTyped, 50);
        EXPECT_EQ(onDisk(h).size(), 1u);
        EXPECT_TRUE(QFile::exists(aside));
    }
    EXPECT_EQ(damagedCopyPath("/a/history.json", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)),
              "/a/history.json.damaged-20260304-050607");
}

TEST_F(HistoryTest, MissingFileLoadsEmptyWithoutACopy) {
    ColorHistory h(folder(), clock);
    h.load();
    EXPECT_TRUE(h.entries().empty());
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

} // namespace
