#include "kit/base/localized_compare.h"

#include <QCollator>
#include <QLocale>
#include <optional>

namespace vantrel {

namespace {

// The user's collation with digit runs compared by value and case ignored.
// The C locale has no collation rules of its own (Qt then compares code
// points and drops numeric mode), so it sorts as English does.
const QCollator& nameCollator() {
    thread_local std::optional<QCollator> collator;
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setNumericMode(true);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *collator;
}

} // namespace

int compareLocalizedStandard(const QString& a, const QString& b) {
    const int c = nameCollator().compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace vantrel
