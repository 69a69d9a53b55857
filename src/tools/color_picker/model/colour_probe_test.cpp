#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The probe is built beside the test programs.
QString probe() { return QCoreApplication::applicationDirPath() + QStringLiteral("/colour-probe"); }

nlohmann::json run(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(probe(), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(20000));
    nlohmann::json lines = nlohmann::json::array();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            lines.push_back(nlohmann::json::parse(line.toStdString()));
    return lines;
}

TEST(ColourProbe, OneLinePerColourOrError) {
    const auto out = run({}, "#1A68EA\ncmyk(0 0 0 1)\ncolor(display-p3 0 1 0)\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]["space"], "sRGB");
    EXPECT_EQ(out[0]["formats"]["hsl"], "hsl(218, 83%, 51%)");
    EXPECT_EQ(out[0]["formats"].size(), 11u);
    EXPECT_EQ(out[0]["name"], "vivid blue");
    EXPECT_EQ(out[1]["input"], "cmyk(0 0 0 1)");
    EXPECT_TRUE(out[1]["error"].get<std::string>().rfind("Vantrel doesn't read cmyk() colours. ", 0) == 0);
    EXPECT_EQ(out[2]["formats"]["hex"], "#00FB29");
    EXPECT_NEAR(out[2]["srgb"][1].get<double>(), 0.98576, 1e-5);
}

TEST(ColourProbe, ContrastGivesRatioLcAndFixes) {
    const auto out = run({QStringLiteral("contrast"), QStringLiteral("#777777"), QStringLiteral("white"),
                          QStringLiteral("4.5")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]["ratio"].get<double>(), 4.478, 1e-3);
    EXPECT_EQ(out[0]["text_fix"], "color(srgb 0.462745 0.462745 0.462745)");
    EXPECT_EQ(out[0]["background_fix"], "color(srgb 0.023529 0.023529 0.023529)");
    const auto reached = run({QStringLiteral("contrast"), QStringLiteral("black"), QStringLiteral("white"),
                              QStringLiteral("4.5")});
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_TRUE(reached[0]["text_fix"].is_null());
    EXPECT_NEAR(reached[0]["lc"].get<double>(), 106.04, 0.01);
}

} // namespace
