#pragma once

// Page containers: content on the softly filled rounded surface, and a
// headline title over a group of blocks.

#include "kit/ui/widgets.h"

class QVBoxLayout;

namespace vantrel {

class PageCard : public RoundedSurface {
    Q_OBJECT
public:
    PageCard(double padding, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

class PageSection : public QWidget {
    Q_OBJECT
public:
    PageSection(const QString& title, QWidget* content, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return m_title; }

private:
    TextLabel* m_title;
};

} // namespace vantrel
