#pragma once

// Layout blocks the page's sections share: two columns that fall back to one,
// a one-line fact with its symbol, a titled group card and its row divider.

#include "kit/ui/widgets.h"

#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

namespace vantrel {

// Side by side, 16 points apart, from `minimum` points of width; else stacked.
class AudioTwoColumns : public QWidget {
    Q_OBJECT
public:
    AudioTwoColumns(int minimum, QWidget* leading, QWidget* trailing, QWidget* parent = nullptr);
    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    int m_minimum;
    QBoxLayout* m_layout;
    bool m_sideBySide = true;
};

class AudioFactRow : public QWidget {
    Q_OBJECT
public:
    AudioFactRow(const QString& text, const QString& symbol, QWidget* parent = nullptr);
    TextLabel* textLabel() const { return m_text; }

private:
    TextLabel* m_text;
};

// A card of plain surface behind its children (the kit's card look).
class AudioCard : public QWidget {
    Q_OBJECT
public:
    explicit AudioCard(QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

// A titled group whose rows sit on one card.
class AudioGroup : public QWidget {
    Q_OBJECT
public:
    explicit AudioGroup(const QString& title, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    void addDivider();
    TextLabel* titleLabel() const { return m_title; }

private:
    TextLabel* m_title;
    AudioCard* m_card;
};

// A divider indented 14 points from the leading edge.
QWidget* makeAudioRowDivider(int indent = 14);

} // namespace vantrel
