#include "kit/ui/look.h"

#include <QApplication>
#include <QWidget>

namespace vantrel {

namespace {
double pointSize(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::subheadline: return 11;
    case TextStyle::footnote: return 10;
    case TextStyle::caption: return 10;
    case TextStyle::caption2: return 10;
    }
    return 13;
}

QColor ink(ColorScheme scheme, double alpha) {
    QColor c = scheme == ColorScheme::dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    c.setAlphaF(alpha);
    return c;
}
} // namespace

QFont systemFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(points + 0.5)));
    font.setWeight(weight);
    return font;
}

QFont textFont(TextStyle style) {
    return textFont(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont textFont(TextStyle style, QFont::Weight weight) { return systemFont(pointSize(style), weight); }

QColor rgbColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

ColorScheme colorScheme(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme colorScheme(const QWidget* widget) {
    return colorScheme(widget ? widget->palette() : QApplication::palette());
}

QColor toneColor(Tone tone, ColorScheme scheme) {
    switch (tone) {
    case Tone::primary: return ink(scheme, 0.85);
    case Tone::secondary: return ink(scheme, scheme == ColorScheme::dark ? 0.55 : 0.5);
    case Tone::tertiary: return ink(scheme, 0.26);
    case Tone::quaternary: return ink(scheme, 0.1);
    }
    return ink(scheme, 0.85);
}

QColor fillColor(FillLevel level, ColorScheme scheme) {
    bool dark = scheme == ColorScheme::dark;
    switch (level) {
    case FillLevel::primary: return ink(scheme, dark ? 0.25 : 0.1);
    case FillLevel::secondary: return ink(scheme, dark ? 0.2 : 0.08);
    case FillLevel::tertiary: return ink(scheme, dark ? 0.15 : 0.05);
    case FillLevel::quaternary: return ink(scheme, dark ? 0.1 : 0.06);
    case FillLevel::quinary: return ink(scheme, dark ? 0.05 : 0.03);
    }
    return ink(scheme, 0.05);
}

QColor windowBackgroundColor(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0x2B, 0x2B, 0x2D) : QColor(0xEC, 0xEC, 0xEC);
}

QColor controlBackgroundColor(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
}

QColor separatorColor(ColorScheme scheme) { return ink(scheme, 0.1); }

QPalette makePalette(ColorScheme scheme) {
    bool dark = scheme == ColorScheme::dark;
    QColor text = dark ? QColor(0xDF, 0xDF, 0xDF) : QColor(0x26, 0x26, 0x26);
    QColor disabledText = dark ? QColor(0x70, 0x70, 0x70) : QColor(0xA0, 0xA0, 0xA0);
    QColor button = dark ? QColor(0x45, 0x45, 0x48) : QColor(0xFF, 0xFF, 0xFF);
    QColor accent = dark ? QColor(0x3B, 0x82, 0xF6) : QColor(0x25, 0x63, 0xEB);

    QPalette p;
    p.setColor(QPalette::Window, windowBackgroundColor(scheme));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, controlBackgroundColor(scheme));
    p.setColor(QPalette::AlternateBase, dark ? QColor(0x26, 0x26, 0x28) : QColor(0xF4, 0xF5, 0xF5));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0x80, 0x80, 0x80) : QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::ToolTipBase, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xFF, 0xFF, 0xF0));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, dark ? QColor(0x5A, 0x5A, 0x5E) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Midlight, dark ? QColor(0x4A, 0x4A, 0x4E) : QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Mid, dark ? QColor(0x3A, 0x3A, 0x3E) : QColor(0xC8, 0xC8, 0xC8));
    p.setColor(QPalette::Dark, dark ? QColor(0x1A, 0x1A, 0x1C) : QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

namespace {
// The desktop's own palette, read before the app first sets one.
ColorScheme desktopScheme() {
    static const ColorScheme scheme = colorScheme(QApplication::palette());
    return scheme;
}
} // namespace

void applyColorScheme(ColorScheme scheme) {
    desktopScheme();
    QApplication::setPalette(makePalette(scheme));
}

void applyAppearance(std::optional<ColorScheme> forced) { applyColorScheme(forced.value_or(desktopScheme())); }

} // namespace vantrel
