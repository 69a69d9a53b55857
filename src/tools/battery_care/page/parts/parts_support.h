#pragma once

// Small pieces every card and block of this folder is made of.

#include "kit/ui/widgets.h"
#include "tools/battery_care/page/parts/care_card.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QPointer>
#include <functional>
#include <map>
#include <optional>

class QSpinBox;
class QVBoxLayout;

namespace vantrel::parts {

// Rows of a rowsPanel kept by id: a row whose shape is unchanged keeps its
// widget and has its values written in place (a rebuilt row costs a polish
// and a layout pass per widget); new shapes are built, gone rows deleted.
struct KeptRow {
    QString id;
    QString shape;
    std::function<QWidget*()> build;
    std::function<void(QWidget*)> update;
};
class RowList {
public:
    // Fills `panel`, made by rowsPanel({}).
    explicit RowList(QWidget* panel) : m_panel(panel) {}
    void show(const std::vector<KeptRow>& rows);
    QWidget* row(const QString& id) const;

private:
    struct Entry {
        QString shape;
        QPointer<QWidget> widget;
    };
    QPointer<QWidget> m_panel;
    std::map<QString, Entry> m_rows;
    std::vector<QString> m_order;
};
// A thin line, inset `inset` points on the leading side.
QWidget* divider(int inset = 0);
// A rounded panel (radius 12) at 40% of the background: rows stacked with dividers between them.
QWidget* rowsPanel(const std::vector<QWidget*>& rows, QWidget* parent = nullptr);
// The whole settings written with one field changed.
template <class T>
Binding<T> settingBinding(BatteryCareStore* s, std::function<T&(BatteryCareSettings&)> field) {
    return Binding<T>{[s, field] {
                          BatteryCareSettings copy = s->settings();
                          return field(copy);
                      },
                      [s, field](T value) {
                          BatteryCareSettings next = s->settings();
                          field(next) = value;
                          s->setSettings(next);
                      },
                      s};
}
// A stepper over a whole number: `suffix` after the value, `step` a click.
QSpinBox* stepper(int value, int minimum, int maximum, int step, const QString& suffix, std::function<void(int)> write);
QLabel* caption(const QString& text, Tone tone = Tone::secondary);

} // namespace vantrel::parts
