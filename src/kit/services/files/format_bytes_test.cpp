#include "kit/services/files/format_bytes.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace vantrel {
namespace {

class FormatBytes : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(FormatBytes, EnglishExamples) {
    struct Case {
        double value;
        double base;
        const char* text;
    };
    const Case cases[] = {
        {0, 1000, "0 bytes"},
        {-5, 1000, "0 bytes"},
        {-1e18, 1024, "0 bytes"},
        {1, 1000, "1 bytes"},
        {999, 1000, "999 bytes"},
        {1000, 1000, "1 KB"},
        {1500, 1000, "1.5 KB"},
        {19940, 1000, "19.9 KB"},
        {19960, 1000, "20 KB"},   // rounds to a whole 20.0: no fraction
        {20500, 1000, "20 KB"},   // 20 and over: no fraction, tie to even
        {21500, 1000, "22 KB"},   // tie to even upwards
        {25400000, 1000, "25 MB"},
        {1e15, 1000, "1,000 TB"}, // stays in TB from the fifth power on
        {3e18, 1000, "3,000,000 TB"},
        {1023, 1024, "1,023 bytes"},
        {1536, 1024, "1.5 KB"},
        {1048576, 1024, "1 MB"},
        {1024.0 * 1024 * 1024 * 5.25, 1024, "5.2 GB"}, // 5.25 is an exact tie: to even
        {1024.0 * 1024 * 1024 * 5.35, 1024, "5.3 GB"}, // 5.35 is just below the tie
        {999.9e3, 1000, "1,000 KB"},  // 999.9 is 20 or more: no fraction
        {1000999, 1000, "1 MB"},      // 1.000999 rounds to a whole number
        {1049999, 1000, "1 MB"},      // r is 1.0
        {1050001, 1000, "1.1 MB"},
        {std::numeric_limits<double>::quiet_NaN(), 1000, "0 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatBytes(c.value, c.base).toStdString(), c.text) << c.value << " base " << c.base;
    }
}

TEST_F(FormatBytes, UsesTheCurrentLocaleEachTime) {
    EXPECT_EQ(formatBytes(1500, 1000), "1.5 KB");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatBytes(1500, 1000), "1,5 KB");
    EXPECT_EQ(formatBytes(1e15, 1000), "1.000 TB");
    EXPECT_EQ(formatBytes(1023, 1024), "1.023 bytes");
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(FormatFileBytes, FileStyleSteps) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {1499, "1 KB"}, {999'499, "999 KB"},
        {999'500, "1 MB"}, {1'260'000, "1.3 MB"}, {1'000'000, "1 MB"}, {12'340'000'000, "12.34 GB"}, {2'500'000'000, "2.5 GB"},
        {3'000'000'000'000, "3 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFileBytes(c.bytes).toStdString(), c.text) << c.bytes;
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace vantrel
