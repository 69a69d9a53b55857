#include "kit/ui/page_card.h"

#include <QVBoxLayout>

namespace vantrel {

PageCard::PageCard(double padding, QWidget* content, QWidget* parent)
    : RoundedSurface(look::blockRadius, parent), m_content(content) {
    setFill(FillLevel::quinary);
    auto* layout = new QVBoxLayout(this);
    int p = int(padding);
    layout->setContentsMargins(p, p, p, p);
    layout->setSpacing(0);
    // The content spans the full width, leading-aligned.
    if (content) layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

PageSection::PageSection(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_title = new TextLabel(title, TextStyle::headline, Tone::primary, this);
    layout->addWidget(m_title);
    if (content) layout->addWidget(content);
}

} // namespace vantrel
