#include "tools/battery_care/page/parts/care_card.h"

#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/widgets.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

namespace vantrel {

QWidget* careCard(const QString& title, const std::optional<QString>& subtitle, const std::optional<QString>& info,
                  QWidget* content) {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addWidget(new TextLabel(title, TextStyle::headline));
    if (info) titleRow->addWidget(new InfoButton(title, *info));
    titleRow->addStretch();
    header->addLayout(titleRow);
    if (subtitle) {
        auto* sub = new TextLabel(*subtitle, TextStyle::caption, Tone::secondary);
        sub->setObjectName(QStringLiteral("careCardSubtitle"));
        sub->setWraps(true);
        header->addWidget(sub);
    }
    layout->addLayout(header);
    layout->addWidget(new PageCard(20, content));
    return card;
}

void rebuildOn(BatteryCareStore* s, QWidget* holder, std::function<QString()> key, std::function<QWidget*()> build) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto last = std::make_shared<QString>(QStringLiteral("\x01"));
    auto refresh = [layout, key, build, last] {
        const QString now = key();
        if (now == *last) return;
        *last = now;
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        layout->addWidget(build());
    };
    refresh();
    onChanged(s, holder, refresh);
}

} // namespace vantrel
