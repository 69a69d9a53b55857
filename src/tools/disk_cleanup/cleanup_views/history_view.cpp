#include "tools/disk_cleanup/cleanup_views/history_view.h"

#include "kit/base/relative_date.h"
#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/notices.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/cleanup_views/basket_views.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_view_store.h"
#include "tools/disk_cleanup/history/scan_log.h"
#include "tools/disk_cleanup/views/disk_chrome.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <map>

namespace vantrel {

namespace {

using Kind = HistoryEntry::Kind;
using State = HistoryEntry::State;

QString bytesText(std::int64_t bytes) { return formatBytes(double(bytes), 1000); }

const DynamicColor& orange() {
    static const DynamicColor c{QColor(255, 149, 0), QColor(255, 159, 10)};
    return c;
}

DynamicColor badgeColor(State state) {
    switch (state) {
    case State::inTrash: return orange();
    case State::emptied: return brand::success();
    case State::undone:
    case State::kept: break;
    }
    return DynamicColor{QColor(0x6e, 0x6e, 0x73), QColor(0x98, 0x98, 0x9d)};
}

// A capsule of text in a colour on that colour at 15 %.
class Badge final : public QWidget {
public:
    Badge(const QString& text, DynamicColor color) : m_text(text), m_color(std::move(color)) {
        setFont(textFont(TextStyle::caption2, QFont::DemiBold));
        setFixedSize(QFontMetrics(font()).horizontalAdvance(m_text) + 12, QFontMetrics(font()).height() + 4);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = m_color.resolve(colorScheme(this));
        QColor fill = c;
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(c);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    DynamicColor m_color;
};

QWidget* rule(FillLevel level = FillLevel::quaternary) {
    auto* r = new RoundedSurface(0);
    r->setFill(level);
    r->setFixedHeight(1);
    return r;
}

QWidget* card(QWidget* content) {
    auto* c = new RoundedSurface(11);
    c->setFillColor([](ColorScheme s) { return controlBackgroundColor(s); });
    c->setBorder([](ColorScheme s) { return separatorColor(s); }, 1);
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(content);
    return c;
}

QString shortDate(const QDateTime& date, const WeekCalendar& calendar) {
    const QLocale locale;
    return locale.toString(date.toTimeZone(calendar.zone), QLocale::ShortFormat);
}

bool monthFirst() {
    const QString form = QLocale().dateFormat(QLocale::ShortFormat);
    return form.indexOf(QLatin1Char('M')) < form.indexOf(QLatin1Char('d'));
}

} // namespace

namespace history_row {

QString uninstallTitle(const HistoryEntry& entry) {
    QStringList names;
    if (entry.appNames) {
        names = *entry.appNames;
    } else {
        for (const auto& g : entry.groups())
            if (!g.name.endsWith(QLatin1String(" caches"))) names << g.name;
    }
    if (names.isEmpty()) return QStringLiteral("Uninstall");
    if (names.size() <= 2) return QStringLiteral("Uninstalled ") + QLocale().createSeparatedList(names);
    return QStringLiteral("Uninstalled %1 apps").arg(names.size());
}

QString title(const HistoryEntry& entry) {
    switch (entry.kind) {
    case Kind::cleanup: return QStringLiteral("Cleanup");
    case Kind::uninstall: return uninstallTitle(entry);
    case Kind::duplicateRemoval: return QStringLiteral("Duplicates removed");
    case Kind::shrink: return QStringLiteral("Shrink");
    case Kind::packageRemoval:
        return QStringLiteral("Removed ") + (entry.appNames && !entry.appNames->isEmpty() ? entry.appNames->first() : QStringLiteral("a package"));
    }
    return {};
}

std::optional<QString> detail(const HistoryEntry& entry) {
    const auto groups = entry.groups();
    if (groups.empty()) return std::nullopt;
    if (entry.kind == Kind::uninstall) return QStringLiteral("The app and its files in ~/Library");
    if (entry.kind == Kind::packageRemoval)
        return groups.front().name +
               (entry.reinstall ? QStringLiteral(" removed it. To get it back: ") + *entry.reinstall : QStringLiteral(" removed it."));
    QStringList parts;
    for (std::size_t i = 0; i < groups.size() && i < 4; ++i) parts << groups[i].name + QLatin1Char(' ') + formatFileBytes(groups[i].bytes);
    QString text = parts.join(QStringLiteral(" · "));
    if (groups.size() > 4) text += QStringLiteral(" · %1 more").arg(groups.size() - 4);
    return text;
}

QString shrunkSummary(const HistoryEntry& entry) {
    const auto& files = entry.shrunk.value_or(std::vector<HistoryEntry::ShrunkFile>{});
    std::int64_t before = 0, after = 0;
    for (const auto& f : files) {
        before += f.beforeBytes;
        after += f.afterBytes;
    }
    return (files.size() == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files.size())) + QStringLiteral(", ") +
           formatFileBytes(before) + QStringLiteral(" → ") + formatFileBytes(after);
}

std::vector<HistoryEntry> linkedCleanups(const HistoryEntry& entry, const HistoryStore& history) {
    std::vector<HistoryEntry> linked;
    if (!entry.cleanupIDs) return linked;
    for (const QUuid& id : *entry.cleanupIDs)
        if (auto e = history.entry(id)) linked.push_back(std::move(*e));
    return linked;
}

QString badgeText(State state) {
    switch (state) {
    case State::inTrash: return QStringLiteral("In Trash");
    case State::undone: return QStringLiteral("Undone");
    case State::emptied: return QStringLiteral("Freed");
    case State::kept: return QStringLiteral("Originals kept");
    }
    return {};
}

bool showsBadge(const HistoryEntry& entry, const std::vector<HistoryEntry>& linked) {
    if (entry.state != State::kept) return true;
    return std::all_of(linked.begin(), linked.end(), [](const HistoryEntry& e) { return e.state == State::undone; });
}

} // namespace history_row

HistoryRow::HistoryRow(CleanupViewStore& store, const HistoryEntry& entry, std::function<void()> onUndo, std::function<void()> onEmpty,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.historyRow"));
    const HistoryStore& history = store.history();
    const WeekCalendar& calendar = history.calendar();
    setEnabled(!store.isWorking());
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(12);
    static const std::map<Kind, std::pair<const char*, std::function<DynamicColor()>>> looks{
        {Kind::cleanup, {"sparkles", [] { return brand::success(); }}},
        {Kind::uninstall, {"trash.square", [] { return brand::blue(); }}},
        {Kind::duplicateRemoval, {"doc.on.doc", [] { return brand::deepBlue(); }}},
        {Kind::shrink, {"arrow.down.right.and.arrow.up.left", [] { return orange(); }}},
        {Kind::packageRemoval, {"shippingbox", [] { return DynamicColor::fixed(QColor(125, 76, 219)); }}},
    };
    const auto& look = looks.at(entry.kind);
    auto* icon = new RoundedSurface(7);
    const DynamicColor tint = look.second();
    icon->setFillColor([tint](ColorScheme s) {
        QColor c = tint.resolve(s);
        c.setAlphaF(0.15f);
        return c;
    });
    icon->setFixedSize(30, 30);
    auto* iv = new QVBoxLayout(icon);
    iv->setContentsMargins(6, 6, 6, 6);
    auto* symbol = new SymbolView(QString::fromLatin1(look.first), 18);
    symbol->setColor(tint);
    iv->addWidget(symbol);
    h->addWidget(icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto* title = new TextLabel(history_row::title(entry));
    title->setObjectName(QStringLiteral("historyRowTitle"));
    title->setTextStyle(TextStyle::body, QFont::Medium);
    titleLine->addWidget(title);
    const auto linked = history_row::linkedCleanups(entry, history);
    if (history_row::showsBadge(entry, linked)) titleLine->addWidget(new Badge(history_row::badgeText(entry.state), badgeColor(entry.state)));
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    column->addWidget(new TextLabel(QLocale().toString(entry.date.toTimeZone(calendar.zone).time(), QLocale::ShortFormat),
                                    TextStyle::caption, Tone::secondary));
    if (entry.shrunk) {
        auto* summary = new TextLabel(history_row::shrunkSummary(entry), TextStyle::caption, Tone::tertiary);
        summary->setOneLine(Qt::ElideRight);
        column->addWidget(summary);
        for (const HistoryEntry& cleanup : linked) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            auto* arrow = new SymbolView(QStringLiteral("arrow.turn.down.right"), 10);
            arrow->setTone(Tone::tertiary);
            line->addWidget(arrow);
            line->addWidget(new TextLabel(QStringLiteral("Originals moved to Trash ") + shortDate(cleanup.date, calendar) +
                                              QStringLiteral(" · ") + formatFileBytes(cleanup.bytes),
                                          TextStyle::caption, Tone::secondary));
            line->addWidget(new Badge(history_row::badgeText(cleanup.state), badgeColor(cleanup.state)));
            line->addStretch(1);
            column->addLayout(line);
        }
    } else {
        if (const auto shrink = history.shrinkEntry(entry.id))
            column->addWidget(new TextLabel(QStringLiteral("Originals from the Shrink on ") + shortDate(shrink->date, calendar),
                                            TextStyle::caption, Tone::secondary));
        if (const auto detail = history_row::detail(entry)) {
            auto* d = new TextLabel(*detail, TextStyle::caption, Tone::secondary);
            d->setMaximumLines(2);
            column->addWidget(d);
        }
    }
    h->addLayout(column, 1);
    auto* size = new TextLabel(formatFileBytes(entry.bytes));
    size->setTextStyle(TextStyle::body, QFont::DemiBold);
    h->addWidget(size);
    if (entry.state == State::inTrash) {
        auto* undo = new KitButton(QStringLiteral("Undo"), ButtonStyle::standard);
        connect(undo, &QAbstractButton::clicked, this, [onUndo = std::move(onUndo)] { onUndo(); });
        h->addWidget(undo);
        auto* empty = new KitButton(QStringLiteral("Empty"), ButtonStyle::standard);
        connect(empty, &QAbstractButton::clicked, this, [onEmpty = std::move(onEmpty)] { onEmpty(); });
        h->addWidget(empty);
    }
}

// ---- Summary ----

QString HistorySummary::monthLine(const HistoryStore& history) {
    const WeekCalendar& calendar = history.calendar();
    const QDate today = history.now().toTimeZone(calendar.zone).date();
    const QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay(calendar.zone);
    if (const std::int64_t since = history.bytesSince(monthStart); since >= 1)
        return bytesText(since) + QStringLiteral(" cleaned in ") + QLocale().standaloneMonthName(today.month(), QLocale::LongFormat);
    if (history.entries().empty()) return QStringLiteral("Nothing cleaned yet");
    const QDate oldest = history.entries().back().date.toTimeZone(calendar.zone).date();
    return QStringLiteral("Since ") + QLocale().toString(oldest, monthFirst() ? QStringLiteral("MMMM d") : QStringLiteral("d MMMM"));
}

QString HistorySummary::shrinkLine(int files) {
    if (files == 0) return QStringLiteral("Nothing shrunk yet");
    if (files == 1) return QStringLiteral("1 file made smaller");
    return QStringLiteral("%1 files made smaller").arg(files);
}

QString HistorySummary::recordLine(const HistoryStore& history, const ScanLog& log, const QString& volume) {
    const int cleanups = history.entryCount({Kind::cleanup, Kind::duplicateRemoval});
    const int apps = history.removedAppCount();
    QStringList parts{cleanups == 1 ? QStringLiteral("1 cleanup") : QStringLiteral("%1 cleanups").arg(cleanups),
                      apps == 1 ? QStringLiteral("1 app removed") : QStringLiteral("%1 apps removed").arg(apps)};
    const auto& records = log.records();
    if (records.empty()) {
        parts << QStringLiteral("No scans saved yet");
    } else {
        parts << (records.size() == 1 ? QStringLiteral("1 scan") : QStringLiteral("%1 scans").arg(records.size())) + QStringLiteral(" of ") +
                     volume + QStringLiteral(", the last ") + relativeDateText(records.back().date, history.now());
    }
    return parts.join(QStringLiteral(" · "));
}

QString HistorySummary::shareText(std::int64_t freed) {
    return QStringLiteral("I've freed ") + bytesText(freed) + QStringLiteral(" on my Mac with Vantrel. https://vantrel.app");
}

HistorySummary::HistorySummary(CleanupViewStore& store, bool isWide, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.historySummary"));
    const HistoryStore& history = store.history();
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    std::int64_t putBack = 0;
    for (const HistoryEntry& e : history.entries())
        if (e.state == State::undone) putBack += e.bytes;
    struct Tile {
        const char* symbol;
        DynamicColor color;
        const char* title;
        std::int64_t value;
        QString caption;
    };
    const std::int64_t freed = history.netFreedBytes();
    const Tile tiles[] = {
        {"leaf", brand::success(), "Freed", freed, monthLine(history)},
        {"trash", orange(), "In the Trash", history.bytesInTrash(), QStringLiteral("Moved, not freed until it's emptied")},
        {"arrow.uturn.backward", DynamicColor{QColor(0x6e, 0x6e, 0x73), QColor(0x98, 0x98, 0x9d)}, "Put Back", putBack,
         QStringLiteral("Restored with Undo")},
        {"arrow.down.right.and.arrow.up.left", orange(), "Saved by Shrinking", history.bytes({Kind::shrink}),
         shrinkLine(history.shrunkFileCount())},
    };
    const int columns = isWide ? 4 : 2;
    for (int i = 0; i < 4; ++i) {
        const Tile& t = tiles[i];
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("historyTile"));
        auto* tv = new QVBoxLayout(tile);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(5);
        auto* symbol = new SymbolView(QString::fromLatin1(t.symbol), 13);
        symbol->setColor(t.color);
        head->addWidget(symbol);
        head->addWidget(new TextLabel(QString::fromLatin1(t.title), TextStyle::callout, Tone::secondary));
        if (i == 0) {
            auto* share = new KitButton(QStringLiteral("Share"), ButtonStyle::borderless);
            share->setSymbol(QStringLiteral("square.and.arrow.up"));
            share->setIconOnly(true);
            share->setToolTip(QStringLiteral("Share my number"));
            share->setEnabled(freed != 0);
            connect(share, &QAbstractButton::clicked, this, [&store, freed] { store.shareText(shareText(freed)); });
            head->addWidget(share);
        }
        head->addStretch(1);
        tv->addLayout(head);
        auto* value = new TextLabel(bytesText(t.value));
        value->setFontExplicit(systemFont(24, QFont::DemiBold));
        tv->addWidget(value);
        auto* caption = new TextLabel(t.caption, TextStyle::caption, Tone::secondary);
        caption->setMaximumLines(2);
        tv->addWidget(caption);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        grid->addWidget(tile, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    v->addLayout(grid);
    v->addWidget(rule(FillLevel::tertiary));
    auto* record = new TextLabel(recordLine(history, store.scanLog(), store.volumeName()), TextStyle::caption, Tone::secondary);
    record->setObjectName(QStringLiteral("historyRecordLine"));
    v->addWidget(record);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DiskPanel(16, content));
}

// ---- Chart ----

QString CleanedChart::chartLabel(Kind kind) {
    switch (kind) {
    case Kind::cleanup: return QStringLiteral("Cleanups");
    case Kind::uninstall: return QStringLiteral("Uninstalls");
    case Kind::duplicateRemoval: return QStringLiteral("Duplicates");
    case Kind::packageRemoval: return QStringLiteral("Packages");
    case Kind::shrink: return QStringLiteral("Shrink");
    }
    return {};
}

QColor CleanedChart::kindColor(Kind kind, ColorScheme scheme) {
    switch (kind) {
    case Kind::cleanup: return QColor(36, 138, 61);
    case Kind::uninstall: return QColor(57, 73, 171);
    case Kind::duplicateRemoval: return brand::deepBlue().resolve(scheme);
    case Kind::packageRemoval: return QColor(125, 76, 219);
    case Kind::shrink: return orange().resolve(scheme);
    }
    return {};
}

QString CleanedChart::weekLabel(const QDateTime& week, const std::optional<QDateTime>& thisWeek, const WeekCalendar& calendar) {
    if (thisWeek && week == *thisWeek) return QStringLiteral("This week");
    return QLocale().toString(week.toTimeZone(calendar.zone).date(), monthFirst() ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
}

namespace {

// The bars: 160 points of chart with the week labels under them.
class ChartBars final : public QWidget {
public:
    explicit ChartBars(CleanupViewStore& store) : m_store(store) {
        setObjectName(QStringLiteral("historyChartBars"));
        setFixedHeight(160 + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        const HistoryStore& history = m_store.history();
        const auto rows = history.weekTotals(12, history.calendar());
        std::vector<QDateTime> weeks;
        std::map<QDateTime, std::int64_t> totals;
        std::optional<QDateTime> thisWeek;
        for (const WeekTotal& r : rows) {
            if (totals.find(r.week) == totals.end()) weeks.push_back(r.week);
            totals[r.week] += r.bytes;
            if (r.isThisWeek && !thisWeek) thisWeek = r.week;
        }
        double largest = 0;
        for (const auto& [w, t] : totals) largest = std::max(largest, double(t));
        const double top = std::max(1.0, largest * 1.18);
        const QRectF plot(0, 0, width(), 160);
        const double band = weeks.empty() ? 0 : plot.width() / double(weeks.size());
        const QColor secondary = toneColor(Tone::secondary, scheme);
        for (std::size_t i = 0; i < weeks.size(); ++i) {
            const double x = plot.left() + band * double(i) + band * 0.2;
            const double w = band * 0.6;
            double base = plot.bottom();
            for (const WeekTotal& r : rows) {
                if (r.week != weeks[i] || r.bytes <= 0) continue;
                const double hgt = plot.height() * double(r.bytes) / top;
                QPainterPath path;
                path.addRoundedRect(QRectF(x, base - hgt, w, hgt), 3, 3);
                p.fillPath(path, CleanedChart::kindColor(r.kind, scheme));
                base -= hgt;
            }
            const std::int64_t total = totals[weeks[i]];
            const bool current = thisWeek && weeks[i] == *thisWeek;
            if (total > 0) {
                QFont f = textFont(TextStyle::caption2, current ? QFont::DemiBold : QFont::Normal);
                p.setFont(f);
                p.setPen(secondary);
                p.drawText(QRectF(x - band * 0.3, base - 17, band, 14), Qt::AlignHCenter | Qt::AlignBottom, bytesText(total));
            } else if (largest > 0) {
                const double hgt = plot.height() * largest * 0.015 / top;
                QColor stub = secondary;
                stub.setAlphaF(0.25f);
                QPainterPath path;
                path.addRoundedRect(QRectF(x, plot.bottom() - hgt, w, hgt), 2, 2);
                p.fillPath(path, stub);
            }
            p.setFont(textFont(TextStyle::caption2, current ? QFont::DemiBold : QFont::Normal));
            p.setPen(secondary);
            p.drawText(QRectF(plot.left() + band * double(i), plot.bottom() + 3, band, 16), Qt::AlignHCenter | Qt::AlignTop,
                       CleanedChart::weekLabel(weeks[i], thisWeek, history.calendar()));
        }
        if (largest <= 0) {
            p.setFont(textFont(TextStyle::callout));
            p.setPen(secondary);
            p.drawText(plot, Qt::AlignCenter, QStringLiteral("Nothing cleaned in the last 12 weeks."));
        }
    }

private:
    CleanupViewStore& m_store;
};

} // namespace

CleanedChart::CleanedChart(CleanupViewStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.cleanedChart"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new TextLabel(QStringLiteral("Cleaned Up over Time"), TextStyle::headline));
    head->addWidget(new TextLabel(QStringLiteral("Last 12 weeks"), TextStyle::caption, Tone::secondary));
    head->addStretch(1);
    for (Kind kind : kChartOrder) {
        auto* swatch = new RoundedSurface(2);
        swatch->setFillColor([kind](ColorScheme s) { return kindColor(kind, s); });
        swatch->setFixedSize(8, 8);
        head->addWidget(swatch);
        head->addWidget(new TextLabel(chartLabel(kind), TextStyle::caption, Tone::secondary));
        head->addSpacing(8);
    }
    v->addLayout(head);
    v->addWidget(new ChartBars(store));
}

void CleanedChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const QPainterPath path = roundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11);
    p.fillPath(path, controlBackgroundColor(scheme));
    p.setPen(QPen(separatorColor(scheme), 1));
    p.drawPath(path);
}

// ---- What grew ----

std::vector<WhatGrewCard::Change> WhatGrewCard::shownChanges(const ScanRecord& baseline, const ScanRecord& latest) {
    const auto before = baseline.groups();
    const auto after = latest.groups();
    std::vector<Change> changes;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        const std::int64_t delta = after[i].second - before[i].second;
        if (std::llabs(delta) >= 50'000'000) changes.push_back({after[i].first, delta, after[i].second});
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return std::llabs(a.delta) > std::llabs(b.delta); });
    return changes;
}

QString WhatGrewCard::usedLine(std::int64_t delta) {
    if (std::llabs(delta) <= 49'999'999) return QStringLiteral("About the same space in use");
    return delta > 0 ? bytesText(delta) + QStringLiteral(" more in use") : bytesText(-delta) + QStringLiteral(" less in use");
}

namespace {

class ChangeBar final : public QWidget {
public:
    ChangeBar(QColor color, double share) : m_color(color), m_share(share) { setFixedHeight(5); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = std::max(3.0, width() * m_share);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(0, 0, w, height()), 2.5, 2.5);
    }

private:
    QColor m_color;
    double m_share;
};

} // namespace

WhatGrewCard::WhatGrewCard(CleanupViewStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.whatGrew"));
    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* title = new TextLabel(QStringLiteral("What Grew"), TextStyle::headline);
    title->setContentsMargins(16, 12, 16, 12);
    v->addWidget(title);
    v->addWidget(rule(FillLevel::tertiary));
    const auto comparison = store.scanLog().comparison();
    if (!comparison) {
        auto* empty = new QWidget;
        auto* ev = new QVBoxLayout(empty);
        ev->setContentsMargins(24, 24, 24, 24);
        ev->setSpacing(10);
        ev->addStretch(1);
        auto* head = new TextLabel(QStringLiteral("Nothing to compare yet"));
        head->setTextStyle(TextStyle::body, QFont::Medium);
        ev->addWidget(head, 0, Qt::AlignHCenter);
        auto* text = new TextLabel(QStringLiteral("Vantrel saves the totals from every scan. Scan again in a day or two and this shows "
                                                  "which parts of your disk grew and which shrank."),
                                   TextStyle::callout, Tone::secondary);
        text->setWraps(true);
        text->setAlignment(Qt::AlignHCenter);
        text->setMaximumWidth(320);
        ev->addWidget(text, 0, Qt::AlignHCenter);
        ev->addStretch(1);
        v->addWidget(empty, 1);
    } else {
        const auto& [baseline, latest] = *comparison;
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* body = new QWidget;
        auto* bv = new QVBoxLayout(body);
        bv->setContentsMargins(16, 16, 16, 16);
        bv->setSpacing(12);
        auto* header = new QVBoxLayout;
        header->setSpacing(2);
        auto* used = new TextLabel(usedLine(latest.used - baseline.used), TextStyle::title3);
        used->setTextStyle(TextStyle::title3, QFont::DemiBold);
        header->addWidget(used);
        header->addWidget(new TextLabel(QStringLiteral("Since your scan on ") +
                                            QLocale().toString(baseline.date.toLocalTime().date(),
                                                               monthFirst() ? QStringLiteral("dddd, MMMM d") : QStringLiteral("dddd d MMMM")),
                                        TextStyle::caption, Tone::secondary));
        bv->addLayout(header);
        const auto changes = shownChanges(baseline, latest);
        double scale = 1;
        for (const Change& c : changes) scale = std::max(scale, double(std::llabs(c.delta)));
        if (changes.empty()) {
            bv->addWidget(new TextLabel(QStringLiteral("Nothing changed by more than 50 MB."), TextStyle::body, Tone::secondary));
        } else {
            auto* list = new QVBoxLayout;
            list->setSpacing(10);
            for (const Change& c : changes) {
                const auto kind = storageKindFromDisplayName(c.name);
                const QColor color = kind && *kind != StorageKind::other ? storageKindColor(*kind, ColorScheme::light) : QColor(0x8e, 0x8e, 0x93);
                auto* row = new QVBoxLayout;
                row->setSpacing(4);
                auto* line = new QHBoxLayout;
                line->setSpacing(6);
                auto* dot = new RoundedSurface(4);
                dot->setFillColor([color](ColorScheme) { return color; });
                dot->setFixedSize(8, 8);
                line->addWidget(dot);
                line->addWidget(new TextLabel(c.name));
                line->addWidget(new TextLabel(bytesText(c.now) + QStringLiteral(" now"), TextStyle::caption, Tone::secondary));
                line->addStretch(1);
                auto* arrow = new SymbolView(c.delta > 0 ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"), 10);
                arrow->setTone(Tone::secondary);
                arrow->setAccessibleName(c.delta > 0 ? QStringLiteral("Grew") : QStringLiteral("Shrank"));
                line->addWidget(arrow);
                auto* amount = new TextLabel((c.delta > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + bytesText(std::llabs(c.delta)));
                amount->setTextStyle(TextStyle::body, QFont::Medium);
                line->addWidget(amount);
                row->addLayout(line);
                QColor fill = color;
                if (c.delta < 0) fill.setAlphaF(0.4f);
                row->addWidget(new ChangeBar(fill, double(std::llabs(c.delta)) / scale));
                list->addLayout(row);
            }
            bv->addLayout(list);
        }
        bv->addWidget(new TextLabel(QStringLiteral("Updated every time Disk Cleanup scans."), TextStyle::caption, Tone::tertiary));
        bv->addStretch(1);
        scroll->setWidget(body);
        v->addWidget(scroll, 1);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card(inner));
}

// ---- The page ----

HistoryView::HistoryView(CleanupViewStore& store, ConfirmAction confirm, QWidget* parent)
    : QWidget(parent), m_store(store), m_confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("diskCleanup.history"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->installEventFilter(this);
    v->addWidget(m_scroll);
    onChanged(store.changeSource(), this, [this] { rebuild(); });
    onChanged(const_cast<ScanLog*>(&store.scanLog()), this, [this] { rebuild(); });
    rebuild();
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        m_width = m_scroll->viewport()->width();
        const int mode = (m_width >= 760 ? 1 : 0) + (m_width >= 900 ? 2 : 0);
        if (mode != m_shownMode) rebuild();
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* HistoryView::activityCard() {
    const HistoryStore& history = m_store.history();
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("diskCleanup.activity"));
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 12, 16, 12);
    head->setSpacing(8);
    head->addWidget(new TextLabel(QStringLiteral("Activity"), TextStyle::headline));
    head->addStretch(1);
    const std::size_t count = history.entries().size();
    if (count > 0) {
        auto* capsule = new RoundedSurface(9);
        capsule->setFill(FillLevel::quaternary);
        auto* cl = new QHBoxLayout(capsule);
        cl->setContentsMargins(7, 2, 7, 2);
        auto* countText = new TextLabel(count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count), TextStyle::caption, Tone::secondary);
        countText->setObjectName(QStringLiteral("historyCount"));
        countText->setTextStyle(TextStyle::caption, QFont::Medium);
        cl->addWidget(countText);
        head->addWidget(capsule);
    }
    v->addLayout(head);
    v->addWidget(rule(FillLevel::tertiary));
    if (count == 0) {
        auto* empty = new QWidget;
        auto* ev = new QVBoxLayout(empty);
        ev->setContentsMargins(24, 24, 24, 24);
        ev->setSpacing(10);
        ev->addStretch(1);
        auto* title = new TextLabel(QStringLiteral("Nothing here yet"));
        title->setTextStyle(TextStyle::body, QFont::Medium);
        ev->addWidget(title, 0, Qt::AlignHCenter);
        auto* text = new TextLabel(QStringLiteral("Everything you clean, uninstall or shrink with Vantrel shows up here, with Undo while it's still in the Trash."),
                                   TextStyle::callout, Tone::secondary);
        text->setWraps(true);
        text->setAlignment(Qt::AlignHCenter);
        text->setMaximumWidth(320);
        ev->addWidget(text, 0, Qt::AlignHCenter);
        ev->addStretch(1);
        v->addWidget(empty, 1);
        return card(inner);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 8);
    lv->setSpacing(0);
    for (const HistoryDay& day : history.days()) {
        auto* dh = new QHBoxLayout;
        dh->setContentsMargins(16, 12, 16, 4);
        dh->setSpacing(8);
        auto* title = new TextLabel(day.title(history.now(), history.calendar()), TextStyle::subheadline);
        title->setObjectName(QStringLiteral("historyDayTitle"));
        title->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
        dh->addWidget(title);
        dh->addWidget(rule(), 1, Qt::AlignVCenter);
        if (day.bytes() >= 1) dh->addWidget(new TextLabel(bytesText(day.bytes()) + QStringLiteral(" cleaned"), TextStyle::caption, Tone::secondary));
        lv->addLayout(dh);
        for (std::size_t i = 0; i < day.entries.size(); ++i) {
            const HistoryEntry& entry = day.entries[i];
            auto* holder = new QWidget;
            auto* hl = new QVBoxLayout(holder);
            hl->setContentsMargins(16, 8, 16, 8);
            hl->addWidget(new HistoryRow(m_store, entry, [this, entry] { undo(entry); }, [this, entry] { empty(entry); }));
            lv->addWidget(holder);
            if (i + 1 < day.entries.size()) {
                auto* divider = new QHBoxLayout;
                divider->setContentsMargins(58, 0, 0, 0);
                auto* line = rule(FillLevel::tertiary);
                line->setObjectName(QStringLiteral("historyRowDivider"));
                divider->addWidget(line);
                lv->addLayout(divider);
            }
        }
    }
    lv->addStretch(1);
    scroll->setWidget(list);
    v->addWidget(scroll, 1);
    return card(inner);
}

void HistoryView::rebuild() {
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_shownMode = (m_width >= 760 ? 1 : 0) + (m_width >= 900 ? 2 : 0);
    m_content = new QWidget;
    auto* v = new QVBoxLayout(m_content);
    v->setContentsMargins(24, 16, 24, 16);
    v->setSpacing(16);
    const HistoryStore& history = m_store.history();
    if (const auto& problem = history.saveProblem() ? history.saveProblem() : history.loadProblem())
        v->addWidget(new ToolNotice(ToolNotice::Kind::warning, QStringLiteral("History couldn't be saved or read"), *problem));
    v->addWidget(new HistorySummary(m_store, m_width >= 760));
    v->addWidget(new CleanedChart(m_store));
    QWidget* activity = activityCard();
    QWidget* grew = new WhatGrewCard(m_store);
    activity->setFixedHeight(460);
    grew->setFixedHeight(460);
    if (m_width >= 900) {
        auto* side = new QHBoxLayout;
        side->setSpacing(12);
        side->addWidget(activity, 1, Qt::AlignTop);
        side->addWidget(grew, 1, Qt::AlignTop);
        v->addLayout(side);
    } else {
        v->addWidget(activity);
        v->addWidget(grew);
    }
    v->addStretch(1);
    m_scroll->takeWidget();
    m_scroll->setWidget(m_content);
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}

void HistoryView::undo(const HistoryEntry& entry) {
    QPointer<HistoryView> self(this);
    m_store.undo(entry.id, [self](std::vector<TrashFailure> failures) {
        if (self && !failures.empty()) self->showFailures(QStringLiteral("couldn't be restored"), std::move(failures));
    });
}

void HistoryView::empty(const HistoryEntry& entry) {
    std::int64_t remaining = 0;
    for (const TrashedItem& item : entry.items) remaining += item.bytes;
    if (!m_confirm(this, QStringLiteral("Empty these items from the Trash?"),
                   QStringLiteral("Only the items from this cleanup are removed. This can't be undone."),
                   QStringLiteral("Empty Trash and Free ") + formatFileBytes(remaining)))
        return;
    QPointer<HistoryView> self(this);
    m_store.emptyFromTrash(entry.id, [self](std::vector<TrashFailure> failures) {
        if (self && !failures.empty()) self->showFailures(QStringLiteral("couldn't be removed from the Trash"), std::move(failures));
    });
}

void HistoryView::showFailures(const QString& verb, std::vector<TrashFailure> failures) {
    if (m_failureSheet) m_failureSheet->close();
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("diskCleanup.failureSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(520);
    auto* v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(16);
    v->addWidget(new FailureList(verb, failures, m_store.homePath(), [this](const QUrl& url) { m_store.revealInFileViewer(url); }));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new KitButton(QStringLiteral("OK"), ButtonStyle::prominent);
    ok->setDefault(true);
    connect(ok, &QAbstractButton::clicked, sheet, &QDialog::accept);
    row->addWidget(ok);
    v->addLayout(row);
    m_failureSheet = sheet;
    sheet->open();
}

} // namespace vantrel
