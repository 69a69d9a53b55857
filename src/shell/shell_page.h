#pragma once

// The frames of the app's own pages and the small views they share: the
// scrolling column, the settings-page header card, inset dividers and the
// orange attention dot.

#include "kit/ui/look.h"
#include "shell/shell_environment.h"

#include <QScrollArea>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vantrel {

class SettingsBlock;
class TextLabel;

// A page whose content is built from its stores and built again whenever
// one of them changes (coalesced, after the current event).
class ShellPage : public QWidget {
    Q_OBJECT
public:
    enum class Frame {
        scrolling, // overview, All Tools, Favourites, search: 940 pt column, 28 pt apart
        settings,  // General, Permissions, …: 24 pt apart, padded 32 by 24
    };

    ShellPage(const ShellEnvironment& environment, Frame frame, int spacing, QWidget* parent = nullptr);

    // Builds the content now (pages call it at the end of their constructor).
    void rebuild();
    void scheduleRebuild();
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }

protected:
    virtual void build(QVBoxLayout* column) = 0;
    // Rebuilds whenever `source` emits changed().
    void watch(QObject* source);
    const ShellEnvironment& env() const { return m_env; }
    ShellEnvironment m_env;

private:
    Frame m_frame;
    int m_spacing;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    bool m_pending = false;
};

// A divider inset from the leading edge.
QWidget* insetDivider(int inset = 14);
// Adds the rows with inset dividers between them (none after the last).
void addRowsWithDividers(SettingsBlock* block, const std::vector<QWidget*>& rows);
// The header card of a settings-style page: 48 pt tile, title and subtitle, and an optional trailing view.
QWidget* settingsHeaderCard(const QString& symbol, const QColor& color, const QString& title, const QString& subtitle,
                            QWidget* trailing = nullptr, TextLabel** subtitleLabel = nullptr);

// The small orange dot with its tooltip.
class AttentionDot : public QWidget {
    Q_OBJECT
public:
    explicit AttentionDot(const QString& help, QWidget* parent = nullptr);
    QString help() const { return toolTip(); }
    QSize sizeHint() const override { return {7, 7}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "chevron.right", turned a quarter to point down while open.
class ChevronView : public QWidget {
    Q_OBJECT
public:
    ChevronView(bool down, double points, Tone tone, QWidget* parent = nullptr);
    bool isDown() const { return m_down; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_down;
    double m_points;
    Tone m_tone;
};

// A short caption on a faint capsule (badges such as "Tool is off").
QWidget* capsuleBadge(const QString& text, const QString& help = {});

// A plain button that runs an action; the kit's link style.
class KitButton;
KitButton* actionButton(const QString& title, int style, std::function<void()> action, QWidget* parent = nullptr);

} // namespace vantrel
