#pragma once

// The one place for the app's look: text styles, spacing, corner radii, the
// light and dark palettes and the colours the views share. Sizes in points
// are pixels 1:1.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <cstdint>
#include <optional>

class QWidget;

namespace vantrel {

enum class ColorScheme { light, dark };

// The platform's text styles, mapped to sizes once.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

QFont textFont(TextStyle style);
QFont textFont(TextStyle style, QFont::Weight weight);
// The system font at an explicit size (symbols and large values).
QFont systemFont(double points, QFont::Weight weight = QFont::Normal);

// A colour with one value for each appearance.
struct DynamicColor {
    QColor light;
    QColor dark;
    QColor resolve(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
    static DynamicColor fixed(QColor c) { return {c, c}; }
    bool operator==(const DynamicColor& other) const { return light == other.light && dark == other.dark; }
};

// A 0xRRGGBB value as an opaque sRGB colour.
QColor rgbColor(std::uint32_t rgb);

// The appearance a widget is drawn in, read from its palette.
ColorScheme colorScheme(const QWidget* widget);
ColorScheme colorScheme(const QPalette& palette);

// Text colours of the platform's foreground styles.
enum class Tone { primary, secondary, tertiary, quaternary };
QColor toneColor(Tone tone, ColorScheme scheme);

// The platform's fill styles, from strongest to faintest.
enum class FillLevel { primary, secondary, tertiary, quaternary, quinary };
QColor fillColor(FillLevel level, ColorScheme scheme);

QColor windowBackgroundColor(ColorScheme scheme);
QColor controlBackgroundColor(ColorScheme scheme);
QColor separatorColor(ColorScheme scheme);

// The whole application palette of one appearance.
QPalette makePalette(ColorScheme scheme);
// Applies the appearance to the running app; every view redraws in it.
void applyColorScheme(ColorScheme scheme);
// Applies the app's appearance setting: a forced scheme, or none to follow
// the desktop (the scheme of the palette the app started with).
void applyAppearance(std::optional<ColorScheme> forced);

namespace look {
// Tool page column.
inline constexpr int pageInsetH = 32;
inline constexpr int pageInsetV = 24;
inline constexpr int pageSpacing = 24;
// Settings column.
inline constexpr int settingsColumnMaxWidth = 680;
// Corner radii.
inline constexpr double blockRadius = 12;
inline constexpr double cardRadius = 11;
inline constexpr double noticeRadius = 11;
inline constexpr double tabRadius = 6;
inline constexpr double hudRadius = 16;
} // namespace look

// Accessibility display preferences of the desktop (the app may change them
// at run time; tests set them directly).
struct DisplayPreferences {
    bool reduceMotion = false;
    bool reduceTransparency = false;
};

} // namespace vantrel
