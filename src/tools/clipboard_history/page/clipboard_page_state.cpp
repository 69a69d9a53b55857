#include "tools/clipboard_history/page/clipboard_page_state.h"

#include "platform/core/user_defaults.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"

#include <QVariant>
#include <cmath>

namespace vantrel {

QString rawValue(ClipboardPageSection section) {
    static const char* names[] = {"overview", "pinboards", "privacy", "settings"};
    return QString::fromLatin1(names[int(section)]);
}

std::optional<ClipboardPageSection> clipboardPageSectionFromRaw(const QString& raw) {
    for (auto s : kClipboardPageSections)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

QString title(ClipboardPageSection section) {
    static const char* titles[] = {"Overview", "Pinboards", "Privacy", "Settings"};
    return QString::fromLatin1(titles[int(section)]);
}

ClipboardPageState::ClipboardPageState(UserDefaults* defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    if (m_defaults)
        if (auto s = clipboardPageSectionFromRaw(m_defaults->value(QString::fromLatin1(kDefaultsKey)).toString())) m_section = *s;
}

void ClipboardPageState::setSection(ClipboardPageSection section) {
    if (section == m_section) return;
    m_section = section;
    if (m_defaults) m_defaults->setValue(QString::fromLatin1(kDefaultsKey), rawValue(section));
    Q_EMIT changed();
}

namespace ClipboardPageText {

QString status(const ClipboardSettings& settings, qsizetype itemCount, const QDateTime& now, const QLocale& locale) {
    if (!settings.isOn) return QStringLiteral("Off");
    if (settings.pausedUntil && *settings.pausedUntil > now) {
        if (ClipboardHistoryStore::isUntilResumed(*settings.pausedUntil)) return QStringLiteral("Paused");
        return QStringLiteral("Paused until ") + locale.toString(settings.pausedUntil->toLocalTime().time(), QLocale::ShortFormat);
    }
    return QStringLiteral("On \u00B7 ") + locale.toString(qlonglong(itemCount)) + QStringLiteral(" item") +
           (itemCount == 1 ? QString() : QStringLiteral("s"));
}

QString retention(std::int64_t days) {
    switch (days) {
    case 0: return QStringLiteral("No age limit");
    case 1: return QStringLiteral("A day");
    case 7: return QStringLiteral("A week");
    case 30: return QStringLiteral("A month");
    case 90: return QStringLiteral("3 months");
    case 365: return QStringLiteral("A year");
    default: return QString::number(days) + QStringLiteral(" days");
    }
}

QString pinboardCount(qsizetype count, const QLocale& locale) {
    if (count == 0) return QStringLiteral("Empty");
    return locale.toString(qlonglong(count)) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s"));
}

std::pair<QString, QString> deletePinboard(const QString& name, qsizetype count) {
    const QString title = QStringLiteral("Delete the pinboard \u201C") + name + QStringLiteral("\u201D?");
    if (count == 0) return {title, QStringLiteral("It's empty.")};
    return {title, QStringLiteral("Kept items are unpinned and follow the history limits again. Deleting removes its ") +
                       QString::number(count) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s")) +
                       QStringLiteral(" from this Mac.")};
}

QString bytes(std::int64_t count, const QLocale& locale) {
    if (count < 1000) return locale.toString(qlonglong(count)) + (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(count);
    int unit = -1;
    while (value >= 1000 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : 1;
    QString number = locale.toString(value, 'f', decimals);
    if (decimals && number.endsWith(locale.decimalPoint() + QStringLiteral("0"))) number.chop(2);
    return number + u' ' + QString::fromLatin1(units[unit]);
}

Tile savedItems(bool loaded, const std::vector<ClipItem>& items, qsizetype pinboards, const QLocale& locale) {
    const auto pinned = std::count_if(items.begin(), items.end(), [](const ClipItem& c) { return c.isPinned(); });
    Tile tile;
    tile.value = loaded ? locale.toString(qlonglong(items.size())) : QStringLiteral("\u2026");
    tile.title = items.size() == 1 ? QStringLiteral("Saved item") : QStringLiteral("Saved items");
    tile.detail = locale.toString(qlonglong(pinned)) + QStringLiteral(" pinned, on ") + QString::number(pinboards) +
                  QStringLiteral(" pinboard") + (pinboards == 1 ? QString() : QStringLiteral("s")) + u'.';
    return tile;
}

Tile storage(const std::vector<ClipItem>& items, const ClipboardSettings& settings, const QLocale& locale) {
    std::int64_t total = 0, images = 0;
    for (const ClipItem& c : items) {
        total += c.storedBytes;
        if (c.kind == ClipItem::Kind::image) images += c.storedBytes;
    }
    return {bytes(total, locale), QStringLiteral("On this Mac"),
            QStringLiteral("Images use ") + bytes(images, locale) + QStringLiteral(" of ") +
                bytes(settings.imageByteBudget(), locale) + u'.'};
}

} // namespace ClipboardPageText
} // namespace vantrel
