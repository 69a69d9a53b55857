#include "kit/services/windows/ax_attribute_readers.h"

#include "kit/services/windows/window_id_lookup.h"
#include "kit/services/windows/window_key.h"
#include "kit/services/windows/window_test_support.h"

#include <gtest/gtest.h>
#include <unordered_map>

namespace vantrel {
namespace {

using R = AXAttributeReaders;

class AXAttributeReadersTest : public ::testing::Test {
protected:
    AXAttributeReadersTest() {
        mac.windows.addApp({.pid = 500, .name = QStringLiteral("Editor"), .enhancedUserInterface = std::nullopt});
        window = mac.windows.addWindow(500, {.number = 77, .frame = QRectF(10, 40, 600, 400), .fullScreen = std::nullopt});
    }
    testing::TwoDisplayMac mac;
    AXUIElement window;
    const AccessibilityTree& ax() const { return mac.windows; }
};

TEST_F(AXAttributeReadersTest, ReadsValuesOfTheExpectedType) {
    EXPECT_EQ(R::string(ax(), window, QStringLiteral("AXRole")), QStringLiteral("AXWindow"));
    EXPECT_EQ(R::boolean(ax(), window, QStringLiteral("AXMinimized")), false);
    EXPECT_EQ(R::element(ax(), window, QStringLiteral("AXParent")), AXUIElement::application(500));
    EXPECT_EQ(R::elements(ax(), AXUIElement::application(500), QStringLiteral("AXWindows")), std::vector<AXUIElement>{window});
    const auto position = R::value(ax(), window, QStringLiteral("AXPosition"));
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->pointValue(), QPointF(10, 40));
}

TEST_F(AXAttributeReadersTest, UnsupportedOrMistypedAttributesReadAsAbsent) {
    // A Boolean the app does not support is absent, not false.
    EXPECT_FALSE(R::boolean(ax(), window, QStringLiteral("AXFullScreen")).has_value());
    EXPECT_FALSE(R::boolean(ax(), AXUIElement::application(500), QStringLiteral("AXEnhancedUserInterface")).has_value());

    mac.windows.overrideAttribute(window, QStringLiteral("AXParent"), AXAttributeValue(QStringLiteral("not an element")));
    EXPECT_FALSE(R::element(ax(), window, QStringLiteral("AXParent")).has_value());
    mac.windows.overrideAttribute(window, QStringLiteral("AXTitle"), AXAttributeValue(42.0));
    EXPECT_FALSE(R::string(ax(), window, QStringLiteral("AXTitle")).has_value());
    mac.windows.overrideAttribute(window, QStringLiteral("AXPosition"), AXAttributeValue(QStringLiteral("10,40")));
    EXPECT_FALSE(R::value(ax(), window, QStringLiteral("AXPosition")).has_value());
    mac.windows.overrideAttribute(window, QStringLiteral("AXMain"), AXAttributeValue(2.0));
    EXPECT_FALSE(R::boolean(ax(), window, QStringLiteral("AXMain")).has_value());
    mac.windows.overrideAttribute(window, QStringLiteral("AXFocused"), AXAttributeValue(1.0));
    EXPECT_EQ(R::boolean(ax(), window, QStringLiteral("AXFocused")), true);

    EXPECT_FALSE(R::string(ax(), AXUIElement::element(500, 99999), QStringLiteral("AXRole")).has_value());
}

TEST_F(AXAttributeReadersTest, ElementListsAreEmptyRatherThanAbsent) {
    const auto app = AXUIElement::application(500);
    struct Case {
        const char* name;
        std::optional<AXAttributeValue> value;
    };
    const Case cases[] = {
        {"a string", AXAttributeValue(QStringLiteral("windows"))},
        {"a single element", AXAttributeValue(window)},
        {"an array with a non-element", AXAttributeValue(AXAttributeValue::Array{AXAttributeValue(window), AXAttributeValue(true)})},
        {"unreadable", std::nullopt},
    };
    for (const auto& c : cases) {
        mac.windows.overrideAttribute(app, QStringLiteral("AXWindows"), c.value);
        EXPECT_TRUE(R::elements(ax(), app, QStringLiteral("AXWindows")).empty()) << c.name;
    }
}

TEST_F(AXAttributeReadersTest, ASlowAppReadsAsAbsentThroughAShortTimeout) {
    mac.windows.setResponseDelay(500, 1.0);
    auto app = AXUIElement::application(500);
    app.setMessagingTimeout(0.5f);
    EXPECT_FALSE(R::string(ax(), app, QStringLiteral("AXTitle")).has_value());
    EXPECT_TRUE(R::elements(ax(), app, QStringLiteral("AXWindows")).empty());
}

TEST_F(AXAttributeReadersTest, WindowIDIsTheWindowNumberElseTheElementHash) {
    const auto zero = mac.windows.addWindow(500, {.frame = QRectF(0, 0, 10, 10), .reportsWindowNumber = false});
    WindowIDLookup lookup(ax());
    EXPECT_EQ(lookup.windowID({window, 500}), 77u);
    EXPECT_EQ(lookup.windowID({zero, 500}), zero.hash());
    // A control is not a window the call knows about when it has no window.
    EXPECT_EQ(lookup.windowID({AXUIElement::element(500, 99999), 500}), AXUIElement::element(500, 99999).hash());

    mac.windows.setPrivateWindowLookupAvailable(false);
    WindowIDLookup without(ax());
    EXPECT_FALSE(without.getWindowFunction());
    EXPECT_EQ(without.windowID({window, 500}), window.hash());
    // Resolved once: the call appearing later is not picked up.
    mac.windows.setPrivateWindowLookupAvailable(true);
    EXPECT_EQ(without.windowID({window, 500}), window.hash());
}

TEST_F(AXAttributeReadersTest, KeysOfSeparatelyObtainedElementsOfOneWindowAreOne) {
    const auto first = R::elements(ax(), AXUIElement::application(500), QStringLiteral("AXWindows")).at(0);
    mac.windows.focusWindow(window);
    auto second = R::element(ax(), AXUIElement::application(500), QStringLiteral("AXFocusedWindow")).value();
    second.setMessagingTimeout(2.0f);
    std::unordered_map<WindowKey, int> seen;
    seen[WindowKey{first}] = 1;
    seen[WindowKey{second}] += 1;
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[WindowKey{first}], 2);
    EXPECT_FALSE(WindowKey{first} == WindowKey{AXUIElement::element(501, first.node())});
}

} // namespace
} // namespace vantrel
