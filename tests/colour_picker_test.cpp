// End-to-end: the colour picker is held back in the shipped app and whole in the
// test-only VantrelAllTools, where links switch it and its settings are saved.
#include "e2e_support.h"

#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    auto section = [] {
        const auto domain = readPlist(defaultsFile());
        return domain ? domain->toMap().value("colorPickerSection").toString() : QString();
    };
    EXPECT_TRUE(section().isEmpty()) << "the page is made only when it is opened";
    const Output link = runCommand(allToolsPath(), {"run", "open_link", "url=vantrel://colour/open"});
    EXPECT_EQ(link.status, 0) << link.err.toStdString();
    // The page, once made, settles its section in the defaults.
    QString shown;
    for (int i = 0; i < 100 && shown.isEmpty(); ++i) {
        shown = section();
        if (shown.isEmpty()) QThread::msleep(50);
    }
    EXPECT_EQ(shown, QStringLiteral("history")) << app.allStderr().toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}
