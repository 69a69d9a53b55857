#include "platform/apps/settings_panes.h"

#include "kit/testing/test_environment.h"
#include "platform/apps/desktop_applications.h"
#include "platform/x11/testing/x11_test_display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

void writeEntry(const QString& folder, const QString& id, const QString& body) {
    QDir().mkpath(folder + QStringLiteral("/applications"));
    QFile file(folder + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Desktop Entry]\nType=Application\n" + body).toUtf8());
}

TEST(DesktopSettingsPanes, TheSoundPaneOpensTheFirstInstalledSoundSettingsEntry) {
    struct Case {
        const char* name;
        QStringList installed; // entry ids, each touching a file named after itself
        QString launched;      // empty: nothing opens
    };
    const Case cases[] = {
        {"GNOME's panel wins over pavucontrol", {"pavucontrol", "gnome-sound-panel"}, "gnome-sound-panel"},
        {"pavucontrol's newer id before its older one", {"pavucontrol", "org.pulseaudio.pavucontrol"},
         "org.pulseaudio.pavucontrol"},
        {"KDE's module alone", {"kcm_pulseaudio"}, "kcm_pulseaudio"},
        {"no sound settings installed", {"org.example.Editor"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = testing::makeTempDir(QStringLiteral("panes-data"));
        const QString out = testing::makeTempDir(QStringLiteral("panes-out"));
        for (const QString& id : c.installed)
            writeEntry(data, id, QStringLiteral("Name=%1\nNoDisplay=true\nExec=touch %2/%1\n").arg(id, out));
        DesktopApplications apps(nullptr, {data});
        DesktopSettingsPanes panes(apps);
        EXPECT_EQ(panes.open(soundSettingsPane()), !c.launched.isEmpty());
        if (c.launched.isEmpty()) continue;
        EXPECT_TRUE(testing::X11TestDisplay::waitFor([&] { return QFileInfo::exists(out + "/" + c.launched); }));
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{c.launched});
    }
}

TEST(DesktopSettingsPanes, PanesWithoutADesktopCounterpartOpenNothing) {
    const QString data = testing::makeTempDir(QStringLiteral("panes-data"));
    writeEntry(data, QStringLiteral("gnome-sound-panel"), QStringLiteral("Name=Sound\nExec=true\n"));
    DesktopApplications apps(nullptr, {data});
    DesktopSettingsPanes panes(apps);
    EXPECT_FALSE(panes.open(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security"))));
}

TEST(SimSettingsPanes, RecordsEveryRequest) {
    SimSettingsPanes panes;
    EXPECT_TRUE(panes.open(soundSettingsPane()));
    ASSERT_EQ(panes.opened().size(), 1u);
    EXPECT_EQ(panes.opened()[0].toString(), QStringLiteral("x-apple.systempreferences:com.apple.Sound-Settings.extension"));
}

} // namespace
} // namespace vantrel
