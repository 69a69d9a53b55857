#pragma once

// A switch with a title and a one-line explanation, and the capsule button
// that selects one filter of a list.

#include "kit/ui/widgets.h"

namespace vantrel {

class DetailToggle : public QWidget {
    Q_OBJECT
public:
    DetailToggle(const QString& title, const QString& detail, const Binding<bool>& isOn, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return m_toggle; }
    TextLabel* detailLabel() const { return m_detail; }

private:
    ToggleSwitch* m_toggle;
    TextLabel* m_detail;
};

class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    FilterChip(const QString& title, std::optional<qint64> count, bool isSelected, std::function<void()> action,
               QWidget* parent = nullptr);

    // The count with the user's digit grouping.
    static QString formatCount(qint64 count);
    QString countText() const { return m_count ? formatCount(*m_count) : QString(); }
    bool isSelected() const { return m_selected; }
    QColor textColor() const;
    QColor countColor() const;
    QColor fill() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::optional<qint64> m_count;
    bool m_selected;
};

} // namespace vantrel
