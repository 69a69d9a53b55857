#include "kit/ui/app_chooser.h"

#include "kit/ui/view_test_support.h"
#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

void makeBundle(const QString& path, const std::optional<QString>& id) {
    QDir().mkpath(path + "/Contents");
    if (!id) return;
    QFile f(path + "/Contents/Info.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plist::toXml(QVariantMap{{"CFBundleIdentifier", *id}, {"CFBundleName", "x"}}));
}

TEST(AppChooser, OffersBundlesAndReturnsIdentifiersInPanelOrder) {
    QString apps = testing::makeTempDir("Applications");
    makeBundle(apps + "/Safari.app", QString("com.apple.Safari"));
    makeBundle(apps + "/Mail.app", QString("com.apple.mail"));
    makeBundle(apps + "/Utilities/Terminal.app", QString("com.apple.Terminal"));
    makeBundle(apps + "/Broken.app", std::nullopt);
    makeBundle(apps + "/Safari.app/Contents/Helper.app", QString("com.apple.helper"));
    QDir().mkpath(apps + "/Folder");

    EXPECT_EQ(bundleIdentifierOf(apps + "/Mail.app"), QString("com.apple.mail"));
    EXPECT_FALSE(bundleIdentifierOf(apps + "/Broken.app").has_value());

    AppChooserDialog many(apps, true);
    EXPECT_EQ(many.confirmButton()->text(), "Add");
    QStringList names;
    for (int i = 0; i < many.list()->count(); ++i) names << many.list()->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Broken", "Mail", "Safari", "Terminal"}));
    for (int i = 0; i < many.list()->count(); ++i) many.list()->item(i)->setSelected(true);
    testing::showAt(&many, 420);
    EXPECT_EQ(many.chosenBundleIDs(), (QStringList{"com.apple.mail", "com.apple.Safari", "com.apple.Terminal"}));

    AppChooserDialog one(apps, false);
    EXPECT_EQ(one.confirmButton()->text(), "Choose");
    EXPECT_EQ(one.list()->selectionMode(), QAbstractItemView::SingleSelection);
}

} // namespace
} // namespace vantrel
