#pragma once

// Tool icons as coloured rounded squares, and the centred hero block of pages.

#include "kit/catalog/tool_id.h"
#include "kit/ui/look.h"

#include <QWidget>

namespace vantrel {

class TextLabel;

// A white symbol on a rounded square in a colour's gentle gradient.
class SymbolTile : public QWidget {
    Q_OBJECT
public:
    SymbolTile(const QString& symbol, const DynamicColor& color, double size, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color.resolve(colorScheme(this)); }
    double tileSize() const { return m_size; }
    double cornerRadius() const { return m_size * 0.26; }
    double symbolPoints() const { return m_size * 0.52; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    DynamicColor m_color;
    double m_size;
};

// The tile of a tool: its symbol and colour from the catalogue.
class ToolTile : public SymbolTile {
    Q_OBJECT
public:
    ToolTile(ToolID tool, double size, QWidget* parent = nullptr);
    ToolID tool() const { return m_tool; }

private:
    ToolID m_tool;
};

// Icon, bold title and a centred summary no wider than 420 points.
class PageHero : public QWidget {
    Q_OBJECT
public:
    PageHero(const QString& title, const QString& summary, QWidget* icon, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* summaryLabel() const { return m_summary; }

private:
    TextLabel* m_title;
    TextLabel* m_summary;
};

} // namespace vantrel
