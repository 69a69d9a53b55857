#include "platform/system/url_scheme_registration.h"

#include "kit/testing/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(UrlSchemeRegistration, DefaultHandlerIsSetWithoutDisturbingOtherEntries) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/vantrel=vantrel.desktop\n"},
        {"[Added Associations]\ntext/plain=gedit.desktop;\n",
         "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\nx-scheme-handler/vantrel=vantrel.desktop\n"},
        {"[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/vantrel=vantrel.desktop\n\n"
         "[Added Associations]\nimage/png=eog.desktop;\n"},
        {"[Default Applications]\nx-scheme-handler/vantrel=old-copy.desktop\ntext/html=firefox.desktop\n",
         "[Default Applications]\nx-scheme-handler/vantrel=vantrel.desktop\ntext/html=firefox.desktop\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlSchemeRegistration::withDefaultHandler(c.before), QString(c.after)) << c.before;
        // Applying it again changes nothing.
        EXPECT_EQ(UrlSchemeRegistration::withDefaultHandler(c.after), QString(c.after));
    }
}

TEST(UrlSchemeRegistration, WritesTheEntryAndTheDefaultOnceAndReportsRegistered) {
    const QString root = vantrel::testing::makeTempDir("xdg");
    UrlSchemeRegistration registration(root + "/applications", root + "/config/mimeapps.list", "/opt/My Apps/Vantrel");
    EXPECT_FALSE(registration.isRegistered());
    EXPECT_EQ(registration.registerScheme(), std::nullopt);
    EXPECT_TRUE(registration.isRegistered());
    const QString entry = read(registration.entryPath());
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/My Apps/Vantrel\" %u\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/vantrel;\n"));
    EXPECT_EQ(read(root + "/config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/vantrel=vantrel.desktop\n");
    EXPECT_EQ(registration.registerScheme(), std::nullopt); // idempotent
    EXPECT_TRUE(registration.isRegistered());
}

TEST(UrlSchemeRegistration, ALocationThatWouldAddLinesToTheEntryIsRefused) {
    const QString root = vantrel::testing::makeTempDir("xdg-hostile");
    for (const QString& path : {QString("/tmp/x\nExec=/bin/sh -c evil\n/Vantrel"), QString("/tmp/x\r/Vantrel"),
                                QString("/tmp/x\x1b/Vantrel"), QString()}) {
        UrlSchemeRegistration registration(root + "/applications", root + "/mimeapps.list", path);
        EXPECT_NE(registration.registerScheme(), std::nullopt);
        EXPECT_FALSE(QFile::exists(registration.entryPath()));
        EXPECT_FALSE(QFile::exists(root + "/mimeapps.list"));
    }
    // Quotes, dollars, backslashes and percent signs are escaped, not refused.
    UrlSchemeRegistration odd(root + "/applications", root + "/mimeapps.list", "/tmp/a\"$`\\%u/Vantrel");
    EXPECT_EQ(odd.registerScheme(), std::nullopt);
    EXPECT_TRUE(read(odd.entryPath()).contains("\nExec=\"/tmp/a\\\\\"\\\\$\\\\`\\\\\\\\%%u/Vantrel\" %u\n"))
        << read(odd.entryPath()).toStdString();
}
