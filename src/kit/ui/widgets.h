#pragma once

// Small building blocks every view of the kit is made of: labels in the
// text styles, the switch, symbols, buttons, rounded surfaces and bindings.

#include "kit/ui/look.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <QPainterPath>

namespace vantrel {

// A two-way binding to a value owned elsewhere (usually a store's setting).
// When `source` has a changed() signal, views bound to it re-read on change.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
    QPointer<QObject> source;

    explicit operator bool() const { return bool(get); }
    T value() const { return get ? get() : T{}; }
    void write(T v) const {
        if (set) set(std::move(v));
    }
};

// Carries a store's changed() signal to a closure.
class ChangeRelay : public QObject {
    Q_OBJECT
public:
    ChangeRelay(QObject* context, std::function<void()> work);
public Q_SLOTS:
    void fire();

private:
    std::function<void()> m_work;
};

// Runs `work` whenever `source` emits changed(); the connection ends with `context`.
// A source without such a signal is ignored.
void onChanged(QObject* source, QObject* context, std::function<void()> work);

// Plain text in one of the text styles and foreground tones. Never rich text.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text = {}, TextStyle style = TextStyle::body, Tone tone = Tone::primary,
                       QWidget* parent = nullptr);

    void setTextStyle(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
    void setFontExplicit(const QFont& font);
    void setTone(Tone tone);
    void setColor(const DynamicColor& color);
    void setFixedColor(const QColor& color) { setColor(DynamicColor::fixed(color)); }
    QColor currentColor() const;
    // One line; shrinks down to `minimumScale` of its size, then elides.
    void setOneLine(Qt::TextElideMode elide, double minimumScale = 1.0);
    // Wraps onto as many lines as needed.
    void setWraps(bool wraps);
    // Wraps onto at most `lines` lines; the last one ends in an ellipsis.
    void setMaximumLines(int lines);
    int heightForWidth(int width) const override;

    // What was actually drawn on the last paint (for one-line labels).
    QString shownText() const { return m_shown; }
    double shownScale() const { return m_shownScale; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateColor();

    Tone m_tone = Tone::primary;
    std::optional<DynamicColor> m_custom;
    bool m_oneLine = false;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    double m_minScale = 1.0;
    bool m_updating = false;
    int m_maxLines = 0;
    QString m_shown;
    double m_shownScale = 1.0;
};

// The on/off switch.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { small, regular };
    explicit ToggleSwitch(Size size = Size::regular, QWidget* parent = nullptr);

    // Keeps the switch on the binding: clicks write through it, changes re-read it.
    void bind(const Binding<bool>& binding);
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    Size m_size;
    Binding<bool> m_binding;
};

// A system symbol drawn in a square.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double points, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setTone(Tone tone);
    void setColor(const DynamicColor& color);
    void setMulticolor(bool on) { m_multicolor = on; update(); }
    void setSymbolPoints(double points);
    QColor currentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_points;
    Tone m_tone = Tone::primary;
    std::optional<DynamicColor> m_color;
    bool m_multicolor = false;
};

// Push-button styles of the kit.
enum class ButtonStyle {
    standard,  // the platform's push button
    prominent, // bordered and filled with the accent colour
    link,      // accent text, no bezel
    borderless // icon or text without a bezel
};

class KitButton : public QPushButton {
    Q_OBJECT
public:
    KitButton(const QString& title, ButtonStyle style, QWidget* parent = nullptr);
    // A symbol before (or instead of) the title.
    void setSymbol(const QString& symbol, Tone tone = Tone::secondary);
    void setIconOnly(bool iconOnly);
    void setSmall(bool small);
    // A symbol shown after the title (links with a chevron).
    void setTrailingSymbol(const QString& symbol);
    ButtonStyle buttonStyle() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ButtonStyle m_style;
    QString m_symbol;
    QString m_trailing;
    Tone m_symbolTone = Tone::secondary;
    bool m_iconOnly = false;
    bool m_small = false;
};

// A rounded rectangle behind its children: the fill styles of the kit.
class RoundedSurface : public QWidget {
    Q_OBJECT
public:
    explicit RoundedSurface(double radius, QWidget* parent = nullptr);
    void setFill(FillLevel level);
    void setFillColor(std::function<QColor(ColorScheme)> fill);
    void setBorder(std::function<QColor(ColorScheme)> color, double width);
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    std::function<QColor(ColorScheme)> m_fill;
    std::function<QColor(ColorScheme)> m_border;
    double m_borderWidth = 0;
};

// Paints a rounded rectangle with continuous-looking corners.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

} // namespace vantrel
