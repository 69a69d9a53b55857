#include "tools/battery_care/page/parts/parts_support.h"

#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrel::parts {


namespace {
// Painted rather than styled: style sheets make every rebuilt row slow to polish.
class Divider final : public QWidget {
public:
    explicit Divider(int inset) : m_inset(inset) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(m_inset, 0, width() - m_inset, 1), QColor(0, 0, 0, 26));
    }

private:
    int m_inset;
};
} // namespace

QWidget* divider(int inset) { return new Divider(inset); }

QWidget* rowsPanel(const std::vector<QWidget*>& rows, QWidget* parent) {
    auto* panel = new RoundedSurface(12, parent);
    panel->setFillColor([](ColorScheme scheme) {
        QColor c = windowBackgroundColor(scheme);
        c.setAlphaF(0.4);
        return c;
    });
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bool first = true;
    for (QWidget* row : rows) {
        if (!first) layout->addWidget(divider());
        first = false;
        layout->addWidget(row);
    }
    return panel;
}

void RowList::show(const std::vector<KeptRow>& rows) {
    if (!m_panel) return;
    auto* layout = static_cast<QVBoxLayout*>(m_panel->layout());
    std::map<QString, Entry> kept;
    std::vector<QString> order;
    std::vector<QWidget*> widgets;
    bool moved = rows.size() != m_order.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        const KeptRow& r = rows[i];
        order.push_back(r.id);
        moved = moved || m_order[i] != r.id;
        auto it = m_rows.find(r.id);
        QWidget* w = nullptr;
        if (it != m_rows.end() && it->second.shape == r.shape && it->second.widget) {
            w = it->second.widget;
            m_rows.erase(it);
            if (r.update) r.update(w);
        } else {
            w = r.build();
            moved = true;
        }
        kept[r.id] = Entry{r.shape, w};
        widgets.push_back(w);
    }
    for (auto& [id, e] : m_rows)
        if (e.widget) {
            layout->removeWidget(e.widget);
            e.widget->hide();
            e.widget->deleteLater();
        }
    m_rows = std::move(kept);
    m_order = std::move(order);
    if (!moved) return;
    // Laid out again in the new order, the dividers reused.
    std::vector<QWidget*> dividers;
    while (QLayoutItem* item = layout->takeAt(0)) {
        QWidget* w = item->widget();
        if (w && std::find(widgets.begin(), widgets.end(), w) == widgets.end()) dividers.push_back(w);
        delete item;
    }
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (i > 0) {
            QWidget* line = nullptr;
            if (!dividers.empty()) {
                line = dividers.back();
                dividers.pop_back();
            } else {
                line = divider();
            }
            layout->addWidget(line);
        }
        layout->addWidget(widgets[i]);
        widgets[i]->show();
    }
    // Children in the order shown, as a fresh build has them (raise moves a child to the end; rows never overlap).
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) w->raise();
    for (QWidget* extra : dividers) {
        extra->hide();
        extra->deleteLater();
    }
}

QWidget* RowList::row(const QString& id) const {
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second.widget.data();
}

QSpinBox* stepper(int value, int minimum, int maximum, int step, const QString& suffix, std::function<void(int)> write) {
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setValue(value);
    box->setKeyboardTracking(false);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QObject::connect(box, &QSpinBox::valueChanged, box, [write](int v) { write(v); });
    return box;
}

QLabel* caption(const QString& text, Tone tone) {
    auto* label = new TextLabel(text, TextStyle::caption, tone);
    label->setWordWrap(true);
    return label;
}

} // namespace vantrel::parts
