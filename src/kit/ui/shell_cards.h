#pragma once

// Building blocks of the app's own pages: page header, titled sections with
// an optional link, empty-state rows, section tabs that fold into a menu,
// tinted icons and clickable cards on a common card surface.

#include "kit/ui/widgets.h"

#include <QVariant>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;

namespace vantrel {

// The card look: control background in a rounded rectangle, with a border
// drawn inside the edge (accent when hovered or highlighted, 2 points when highlighted).
struct CardSurface {
    bool isHovered = false;
    bool isHighlighted = false;
    QColor borderColor(ColorScheme scheme) const;
    double borderWidth() const { return isHighlighted ? 2.0 : 1.0; }
    void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme) const;
    // Whether a point counts as inside the card (within its rounded corners).
    static bool contains(const QRectF& rect, const QPointF& point);
};

class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& summary, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* summaryLabel() const { return m_summary; }

private:
    TextLabel* m_title;
    TextLabel* m_summary;
};

class ShellSection : public QWidget {
    Q_OBJECT
public:
    ShellSection(const QString& title, QWidget* content, const std::optional<QString>& linkTitle = std::nullopt,
                 std::function<void()> linkAction = {}, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return m_title; }
    KitButton* linkButton() const { return m_link; }

private:
    TextLabel* m_title;
    KitButton* m_link = nullptr;
};

class EmptyStateRow : public QWidget {
    Q_OBJECT
public:
    EmptyStateRow(const QString& text, const std::optional<QString>& linkTitle, std::function<void()> linkAction,
                  QWidget* parent = nullptr);
    TextLabel* textLabel() const { return m_text; }
    KitButton* linkButton() const { return m_link; }

private:
    TextLabel* m_text;
    KitButton* m_link = nullptr;
};

// One tab of a section-tab strip.
class SectionTab : public QAbstractButton {
    Q_OBJECT
public:
    SectionTab(const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The background's opacity of the primary colour: 9 % selected, 6 % hovered, none otherwise.
    static double fillOpacity(bool selected, bool hovered);
    QColor textColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_selected = false;
    bool m_hovered = false;
};

// A strip of tabs, or a menu when the strip does not fit the width.
class SectionTabs : public QWidget {
    Q_OBJECT
public:
    SectionTabs(std::vector<QVariant> tabs, const Binding<QVariant>& selection, const QString& label,
                std::function<QString(const QVariant&)> title, QWidget* parent = nullptr);

    bool showsMenu() const { return m_menuShown; }
    QWidget* strip() const { return m_strip; }
    QComboBox* menu() const { return m_menu; }
    std::vector<SectionTab*> tabButtons() const { return m_buttons; }
    void refresh();

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(const QVariant& value);
    void updateForm(int width);

    std::vector<QVariant> m_tabs;
    Binding<QVariant> m_selection;
    QWidget* m_strip;
    QComboBox* m_menu;
    std::vector<SectionTab*> m_buttons;
    bool m_menuShown = false;
};

// A symbol in a colour on a faint rounded square of the same colour.
class TintedIcon : public QWidget {
    Q_OBJECT
public:
    TintedIcon(const QString& symbol, const DynamicColor& color, double size, QWidget* parent = nullptr);
    double cornerRadius() const { return m_size * 0.27; }
    double symbolPoints() const { return m_size * 0.5; }
    static double fillOpacity(ColorScheme scheme) { return scheme == ColorScheme::dark ? 0.24 : 0.14; }
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    DynamicColor m_color;
    double m_size;
};

// A clickable card: tinted icon, title, two-line detail, and a trailing view
// in its top trailing corner whose clicks stay its own.
class ShellCard : public QAbstractButton {
    Q_OBJECT
public:
    ShellCard(const QString& symbol, const DynamicColor& color, const QString& title, const QString& detail,
              bool isHighlighted, std::function<void()> open, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    bool isHovered() const { return m_surface.isHovered; }
    bool isHighlighted() const { return m_surface.isHighlighted; }
    const CardSurface& surface() const { return m_surface; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* detailLabel() const { return m_detail; }
    QWidget* trailing() const { return m_trailing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    CardSurface m_surface;
    TextLabel* m_title;
    TextLabel* m_detail;
    QWidget* m_trailing;
};

} // namespace vantrel
