// Keyboard layouts of a private X server's keyboard, set with setxkbmap.
#include "platform/input/xkb_keyboard_layouts.h"

#include "kit/base/qt_main_loop.h"
#include "platform/input/key_codes.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;
using Action = KeyboardLayouts::KeyAction;

struct XkbKeyboardLayoutsTest : ::testing::Test {
    X11TestDisplay display{X11TestDisplay::Options{.windowManager = false}};
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<XkbKeyboardLayouts> layouts;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        // US and German, US current.
        QProcess setxkbmap;
        setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), display.displayName(), QStringLiteral("-layout"),
                                                      QStringLiteral("us,de")});
        ASSERT_TRUE(setxkbmap.waitForFinished(10000) && setxkbmap.exitCode() == 0) << "setxkbmap failed";
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        layouts = std::make_unique<XkbKeyboardLayouts>(*connection, loop);
    }

    QString type(std::uint16_t key, std::uint32_t mods = 0) {
        std::uint32_t dead = 0;
        return layouts->translate(key, Action::Down, mods, dead).value_or(QStringLiteral("<none>"));
    }
};

TEST_F(XkbKeyboardLayoutsTest, KeysTranslateWithTheCurrentLayoutAndFollowASwitch) {
    ASSERT_EQ(layouts->inputSourceIDs().size(), 2);
    const QString us = layouts->inputSourceIDs()[0];
    const QString german = layouts->inputSourceIDs()[1];
    EXPECT_EQ(layouts->currentInputSourceID(), us);
    EXPECT_EQ(type(keycode::kY), QStringLiteral("y"));
    EXPECT_EQ(type(keycode::kY, KeyboardLayouts::kShiftState), QStringLiteral("Y"));
    EXPECT_EQ(type(keycode::kY, KeyboardLayouts::kCapsLockState), QStringLiteral("Y"));

    int told = 0;
    layouts->addInputSourceObserver([&] { ++told; });
    ASSERT_TRUE(layouts->selectInputSource(german));
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return told == 1; }));
    EXPECT_EQ(layouts->currentInputSourceID(), german);
    // The German layout swaps Y and Z.
    EXPECT_EQ(type(keycode::kY), QStringLiteral("z"));
    EXPECT_FALSE(layouts->selectInputSource(QStringLiteral("no such layout")));
}

TEST_F(XkbKeyboardLayoutsTest, ADeadKeyComposesWithTheNextKeyAndShowsItsAccent) {
    ASSERT_TRUE(layouts->selectInputSource(layouts->inputSourceIDs()[1]));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return layouts->currentInputSourceID() == layouts->inputSourceIDs()[1]; }));
    // The German key left of Backspace is the dead acute accent.
    std::uint32_t dead = 0;
    EXPECT_EQ(layouts->translate(keycode::kEqual, Action::Down, 0, dead), QString());
    EXPECT_NE(dead, 0u);
    EXPECT_EQ(layouts->translate(keycode::kE, Action::Down, 0, dead), QStringLiteral("é"));
    EXPECT_EQ(dead, 0u);
    std::uint32_t none = 0;
    EXPECT_EQ(layouts->translate(keycode::kEqual, Action::Display, 0, none), QStringLiteral("\u00B4"));
}

} // namespace
} // namespace vantrel
