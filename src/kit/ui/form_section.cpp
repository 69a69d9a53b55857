#include "kit/ui/form_section.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

namespace {
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect().adjusted(14, 0, -14, 0), separatorColor(colorScheme(this)));
    }
};
} // namespace

FormSection::FormSection(QWidget* header, QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    if (header) m_layout->addWidget(header);
    m_box = new RoundedSurface(look::blockRadius, this);
    m_box->setFill(FillLevel::quinary);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);
    m_box->hide();
    m_layout->addWidget(m_box);
}

void FormSection::addRow(QWidget* row) {
    if (m_rowCount++ > 0) m_rows->addWidget(new RowDivider(m_box));
    auto* holder = new QWidget(m_box);
    auto* inset = new QVBoxLayout(holder);
    inset->setContentsMargins(14, 8, 14, 8);
    inset->addWidget(row);
    m_rows->addWidget(holder);
    m_box->show();
}

void FormSection::setFooter(const QString& text) {
    if (!m_footer) {
        m_footer = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
        m_footer->setWraps(true);
        m_footer->setContentsMargins(14, 0, 14, 0);
        m_layout->addWidget(m_footer);
    }
    m_footer->setText(text);
}

GroupedForm::GroupedForm(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(20);
    m_layout->addStretch(1);
}

void GroupedForm::addSection(FormSection* section) {
    section->setParent(this);
    m_layout->insertWidget(m_layout->count() - 1, section);
}

} // namespace vantrel
