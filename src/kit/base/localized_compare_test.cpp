#include "kit/base/localized_compare.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <string>

using namespace vantrel;

TEST(LocalizedStandardCompare, FinderNameOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Keyboard 9", "Keyboard 10", -1},
        {"keyboard", "Keyboard", 0},
        {"apple", "Banana", -1},
        {"File 002", "File 2", 0},
        {"a2b", "a10a", -1},
        {"Mouse", "Mouse 1", -1},
        {"Ärger", "Zebra", -1},
        {"öl", "Ol", 1}, // an accent outweighs case
        {"Pad 2 (left)", "Pad 12", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareLocalizedStandard(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
        EXPECT_EQ(compareLocalizedStandard(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected);
    }
}

TEST(LocalizedStandardCompare, FollowsTheUsersLanguage) {
    const QLocale saved;
    const QString o = QString::fromUtf8("\xc3\xb6l"); // öl
    EXPECT_EQ(compareLocalizedStandard(o, "zebra"), -1); // with the o's
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(compareLocalizedStandard(o, "zebra"), 1); // a letter after z
    EXPECT_EQ(compareLocalizedStandard("Mus 9", "mus 10"), -1);
    QLocale::setDefault(saved);
    EXPECT_EQ(compareLocalizedStandard(o, "zebra"), -1);
}
