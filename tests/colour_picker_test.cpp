// End-to-end: the colour picker is held back in the shipped app and whole in the
// test-only VantrelAllTools, where links switch it and its settings are saved.
#include "e2e_support.h"

#include "kit/base/clock.h"
#include "kit/services/files/serial_file_writer.h"
#include "platform/core/property_list.h"
#include "tools/color_picker/model/color_value.h"
#include "tools/color_picker/model/palette_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

struct Output {
    int status = -1;
    QString out;
    QString err;
};

Output runCommand(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

std::optional<QJsonObject> colourStatus(const QString& program) {
    const auto doc = QJsonDocument::fromJson(runCommand(program, {"status", "--json"}).out.toUtf8());
    for (const auto& tool : doc.object().value("tools").toArray())
        if (tool.toObject().value("id").toString() == "colorPicker") return tool.toObject();
    return std::nullopt;
}

void allowActions() {
    const QJsonObject settings{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

std::optional<QJsonObject> storedSettings() {
    const auto domain = readPlist(defaultsFile());
    if (!domain) return std::nullopt;
    const QVariant stored = domain->toMap().value("colorPickerSettings");
    if (!stored.isValid()) return std::nullopt;
    return QJsonDocument::fromJson(stored.toByteArray()).object();
}

// The defaults reach the disk shortly after the change.
std::optional<QJsonObject> settingsWith(bool isOn) {
    for (int i = 0; i < 100; ++i) {
        auto saved = storedSettings();
        if (saved && saved->value("isOn").toBool(!isOn) == isOn) return saved;
        QThread::msleep(50);
    }
    return storedSettings();
}

// The page settles its section in the defaults once it is made.
QString shownSection() {
    const auto domain = readPlist(defaultsFile());
    return domain ? domain->toMap().value("colorPickerSection").toString() : QString();
}

QString waitForShownSection() {
    QString shown;
    for (int i = 0; i < 100 && shown.isEmpty(); ++i) {
        shown = shownSection();
        if (shown.isEmpty()) QThread::msleep(50);
    }
    return shown;
}

} // namespace

TEST(ColourPickerApp, ShippedAppOffersNoColourPicker) {
    allowActions();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    EXPECT_FALSE(colourStatus(commandPath()));
    const Output actions = runCommand(commandPath(), {"actions"});
    EXPECT_FALSE(actions.out.contains("Pick Colour")) << actions.out.toStdString();
    runCommand(commandPath(), {"run", "open_link", "url=vantrel://colour/off"});
    EXPECT_FALSE(storedSettings()) << "the held-back tool's link changes nothing";
}

TEST(ColourPickerApp, AllToolsBuildListsItAndLinksSwitchIt) {
    allowActions();
    AppRun app({}, {}, allToolsPath());
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    auto status = colourStatus(allToolsPath());
    ASSERT_TRUE(status) << runCommand(allToolsPath(), {"status", "--json"}).out.toStdString();
    EXPECT_TRUE(status->value("on").toBool(false));

    runCommand(allToolsPath(), {"run", "open_link", "url=vantrel://colour/off"});
    status = colourStatus(allToolsPath());
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->value("on").toBool(true)) << app.allStderr().toStdString();
    auto saved = settingsWith(false);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->value("isOn").toBool(true));
    EXPECT_EQ(saved->value("format").toString(), "builtin:hex");

    runCommand(allToolsPath(), {"run", "open_link", "url=vantrel://colour/on"});
    EXPECT_TRUE(colourStatus(allToolsPath())->value("on").toBool(false));
    saved = settingsWith(true);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->value("isOn").toBool(false));
}

TEST(ColourPickerApp, OpenLinkShowsThePage) {
    allowActions();
    AppRun app({}, {}, allToolsPath());
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    EXPECT_TRUE(shownSection().isEmpty()) << "the page is made only when it is opened";
    const Output link = runCommand(allToolsPath(), {"run", "open_link", "url=vantrel://colour/open"});
    EXPECT_EQ(link.status, 0) << link.err.toStdString();
    const QString shown = waitForShownSection();
    EXPECT_EQ(shown, QStringLiteral("history")) << app.allStderr().toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

// Nothing outside the window makes a palette (the colour links only switch the tool and open
// the page; no automation action touches palettes), so the palette is made by the library the
// page's New Palette and Save as Palette use, in the app's own folder, and the restart is checked
// through that file: read by the app, through the page, twice, and left whole for python3 and
// for the library.
TEST(ColourPickerApp, PaletteSurvivesARestart) {
    allowActions();
    const QString folder = colorPickerFolder(applicationSupport());
    ASSERT_TRUE(QDir().mkpath(folder));
    const SystemClock clock;
    Palette made{QUuid::createUuid(), QStringLiteral("Brand Été ✓"), QStringLiteral("Made on the page"), {},
                 QDateTime::fromSecsSinceEpoch(1'790'000'000, Qt::UTC)};
    made.addSwatches({{QStringLiteral("Ink"), QString(), {RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1}},
                      {QStringLiteral("Wide Green"), QStringLiteral("outside sRGB"), {RGBSpace::displayP3, 0, 1, 0, 1}},
                      {QStringLiteral("Glass"), QString(), {RGBSpace::sRGB, 0.2, 0.4, 0.6, 0.5}}});
    {
        PaletteLibrary library(folder, clock);
        library.load();
        library.update(QStringLiteral("New Palette"), nullptr, [&](std::vector<Palette>& list) { list.push_back(made); });
        library.setActiveID(made.id);
        library.writer().waitForIdle();
    }
    const QString path = QDir(folder).filePath("palettes.json");
    auto fileJson = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    };
    const QJsonDocument written = fileJson();
    ASSERT_FALSE(written.isNull());

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        AppRun app({}, {}, allToolsPath());
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        // The page shows the library; opening it is what a person does before looking for the palette.
        const Output link = runCommand(allToolsPath(), {"run", "open_link", "url=vantrel://colour/open"});
        EXPECT_EQ(link.status, 0) << link.err.toStdString();
        EXPECT_FALSE(waitForShownSection().isEmpty()) << app.allStderr().toStdString();
        app.terminate();
        ASSERT_TRUE(app.waitFinished()) << app.allStderr().toStdString();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << app.allStderr().toStdString();

        EXPECT_TRUE(QDir(folder).entryList({"palettes.json.damaged-*"}, QDir::Files).isEmpty())
            << "the app judged the file unreadable";
        EXPECT_EQ(fileJson(), written) << "the app lost or changed the palette";

        const Output python = runCommand(
            "python3", {"-c",
                        "import json, sys\n"
                        "sys.stdout.reconfigure(encoding='utf-8')\n"
                        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                        "p = [x for x in d['palettes'] if x['id'] == d['activeID']][0]\n"
                        "print(p['name'], len(p['swatches']), '|'.join(s['name'] for s in p['swatches']))\n",
                        path});
        EXPECT_EQ(python.status, 0) << python.err.toStdString();
        EXPECT_EQ(python.out.trimmed(), QStringLiteral("Brand Été ✓ 3 Ink|Wide Green|Glass"));

        PaletteLibrary again(folder, clock);
        again.load();
        ASSERT_EQ(again.palettes().size(), 1u);
        EXPECT_EQ(again.palettes().front(), made);
        EXPECT_EQ(again.activeID(), std::optional<QUuid>(made.id));
    }
}
