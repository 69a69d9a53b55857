#pragma once

// A tile with one live measurement: title with symbol, optional badge, large
// value with unit, a 34-point visual band and a one-line footer. Also the
// badge and the thin meter bar.

#include "kit/base/main_loop.h"
#include "kit/ui/widgets.h"

namespace vantrel {

struct MetricBadge {
    QString text;
    std::optional<DynamicColor> color; // none: the secondary colour
};

class MetricBadgeView : public QWidget {
    Q_OBJECT
public:
    explicit MetricBadgeView(const MetricBadge& badge, QWidget* parent = nullptr);
    QColor textColor() const;
    QColor fill() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MetricBadge m_badge;
};

// A 6-point bar filled to `fraction` (clamped to 0…1). With a main loop,
// changes slide over 0.3 s with an ease-out curve.
class MeterBar : public QWidget {
    Q_OBJECT
public:
    MeterBar(double fraction, const DynamicColor& color, MainLoop* loop = nullptr, QWidget* parent = nullptr);
    ~MeterBar() override;
    void setFraction(double fraction);
    double fraction() const { return m_target; }
    // The width share drawn now.
    double shownFraction() const { return m_shown; }
    static double clamped(double fraction) { return std::clamp(fraction, 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_target;
    double m_shown;
    DynamicColor m_color;
    MainLoop* m_loop;
    ScopedTimer m_animation;
};

class MetricCard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString symbol;
        std::optional<MetricBadge> badge;
        QString value;
        std::optional<QString> unit;
        QString footer;
        DynamicColor footerColor;
    };

    // `visual` goes in the 34-point band; `accessory` at the end of the value row (may be null).
    MetricCard(const Content& content, QWidget* visual, QWidget* accessory = nullptr, QWidget* parent = nullptr);

    TextLabel* titleLabel() const { return m_title; }
    TextLabel* valueLabel() const { return m_value; }
    TextLabel* unitLabel() const { return m_unit; }
    TextLabel* footerLabel() const { return m_footer; }
    MetricBadgeView* badgeView() const { return m_badge; }
    QWidget* band() const { return m_band; }
    QWidget* visual() const { return m_visual; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_title;
    MetricBadgeView* m_badge = nullptr;
    TextLabel* m_value;
    TextLabel* m_unit = nullptr;
    QWidget* m_band;
    QWidget* m_visual;
    TextLabel* m_footer;
};

} // namespace vantrel
