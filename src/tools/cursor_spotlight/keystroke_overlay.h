#pragma once

#include "kit/base/main_loop.h"
#include "kit/services/input/keystroke_style.h"
#include "platform/displays/display_server.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vantrel {

// One key chip: the label on a dark rounded plate, every size times `size`.

class KeyChip final : public QWidget {
    Q_OBJECT
public:
    KeyChip(const QString& label, double size, bool shrinks, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The width at full text size.
    static double naturalWidth(const QString& label, double size);
    // The text scale that fits `width` (at least 0.3 when it may shrink).
    static double fittingScale(const QString& label, double size, double width);
    void setTextScale(double scale);
    // The chip's size at a text scale, and its drawing into a rectangle.
    static QSizeF chipSize(const QString& label, double size, double textScale);
    static void paintChip(QPainter& painter, const QRectF& rect, const QString& label, double size, double textScale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    double m_size;
    bool m_shrinks;
    double m_textScale = 1;
};

class KeystrokeOverlay final : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxEntries = 5;
    static constexpr double kRepeatWindow = 0.8;

    struct Entry {
        QUuid id;
        QString label;
        QDateTime at;
        bool operator==(const Entry&) const = default;
    };
    struct Setup {
        MainLoop* loop = nullptr;
        std::function<std::vector<Screen>()> screens;
        std::function<std::optional<Screen>()> mainScreen;
        std::function<QPointF()> mouseLocation;
        std::function<bool()> showsPanel;
        // The system's Reduce Motion: chips then come and go without animation.
        std::function<bool()> reduceMotion;
    };
    // A chip as drawn right now: entries fade and scale in when added and out
    // when removed (a removed chip keeps its place until it has faded).
    struct Chip {
        QUuid id;
        QString label;
        double opacity = 1;
        double scale = 1; // anchored at the chip's bottom edge
        bool leaving = false;
        bool operator==(const Chip&) const = default;
    };
    static constexpr double kChipAnimation = 0.15;
    static constexpr double kChipStartScale = 0.85;

    explicit KeystrokeOverlay(Setup setup);
    ~KeystrokeOverlay() override;

    KeystrokeStyle style;
    const std::vector<Entry>& entries() const { return m_entries; }

    void show(const QString& label);
    void hide();
    void place();

    // The chips to draw, in row order, with their animation state now.
    std::vector<Chip> chips() const;
    bool isAnimating() const { return m_frames.isActive(); }

    QWidget* panel() const { return m_panel.get(); }
    bool isShown() const;
    bool hasExpiryTimer() const { return m_expiry.isActive(); }
    // The panel frame for a screen's visible frame (bottom-left based).
    static QRectF panelFrame(const QRectF& visibleFrame, const KeystrokeStyle& style);
    // How many of the newest entries one row can show at `width`; at least one.
    static std::size_t fittingCount(const std::vector<QString>& labels, double size, double width);

Q_SIGNALS:
    void changed();
    // An animation frame is due: the chips' opacity or scale moved on.
    void animated();

private:
    struct Shown {
        QUuid id;
        QString label;
        double since = 0; // uptime the chip began to appear, or to leave
        bool leaving = false;
    };
    void tick();
    // Brings the drawn chips in line with the entries and runs frames while any moves.
    void entriesChanged();
    void frame();
    bool animates() const;
    double now() const;

    Setup m_setup;
    std::vector<Entry> m_entries;
    std::unique_ptr<QWidget> m_panel;
    ScopedTimer m_expiry;
    std::vector<Shown> m_shown;
    ScopedTimer m_frames;
};

// The strip of chips inside the panel, aligned by the style's position.
class KeystrokeHUD final : public QWidget {
    Q_OBJECT
public:
    explicit KeystrokeHUD(KeystrokeOverlay& overlay, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeystrokeOverlay& m_overlay;
};

} // namespace vantrel
