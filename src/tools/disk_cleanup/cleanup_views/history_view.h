#pragma once

// The History section: the summary, the cleaned-over-time chart, every entry
// day by day with Undo and Empty, and what grew between scans.

#include "tools/disk_cleanup/cleanup_views/done_sheet.h"
#include "kit/ui/look.h"
#include "tools/disk_cleanup/history/history_store.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class CleanupViewStore;
class ScanLog;
struct ScanRecord;

// The texts a history row derives from its entry.
namespace history_row {
QString title(const HistoryEntry& entry);
QString uninstallTitle(const HistoryEntry& entry);
std::optional<QString> detail(const HistoryEntry& entry);
QString shrunkSummary(const HistoryEntry& entry);
std::vector<HistoryEntry> linkedCleanups(const HistoryEntry& entry, const HistoryStore& history);
QString badgeText(HistoryEntry::State state);
// The title line's badge; a kept run hides it once a linked cleanup stands.
bool showsBadge(const HistoryEntry& entry, const std::vector<HistoryEntry>& linked);
} // namespace history_row

class HistoryRow final : public QWidget {
    Q_OBJECT
public:
    HistoryRow(CleanupViewStore& store, const HistoryEntry& entry, std::function<void()> onUndo, std::function<void()> onEmpty,
               QWidget* parent = nullptr);
};

class HistorySummary final : public QWidget {
    Q_OBJECT
public:
    HistorySummary(CleanupViewStore& store, bool isWide, QWidget* parent = nullptr);
    static QString monthLine(const HistoryStore& history);
    static QString shrinkLine(int files);
    static QString recordLine(const HistoryStore& history, const ScanLog& log, const QString& volume);
    static QString shareText(std::int64_t freed);
};

class CleanedChart final : public QWidget {
    Q_OBJECT
public:
    explicit CleanedChart(CleanupViewStore& store, QWidget* parent = nullptr);
    static QString weekLabel(const QDateTime& week, const std::optional<QDateTime>& thisWeek, const WeekCalendar& calendar);
    static QString chartLabel(HistoryEntry::Kind kind);
    static QColor kindColor(HistoryEntry::Kind kind, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WhatGrewCard final : public QWidget {
    Q_OBJECT
public:
    explicit WhatGrewCard(CleanupViewStore& store, QWidget* parent = nullptr);
    struct Change {
        QString name;
        std::int64_t delta = 0;
        std::int64_t now = 0;
    };
    // The group changes of 50 MB or more, largest first.
    static std::vector<Change> shownChanges(const ScanRecord& baseline, const ScanRecord& latest);
    static QString usedLine(std::int64_t delta);
};

class HistoryView final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryView(CleanupViewStore& store, ConfirmAction confirm = systemConfirm(), QWidget* parent = nullptr);
    // The failure sheet shown (tests).
    QDialog* failureSheet() const { return m_failureSheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* activityCard();
    void undo(const HistoryEntry& entry);
    void empty(const HistoryEntry& entry);
    void showFailures(const QString& verb, std::vector<TrashFailure> failures);

    CleanupViewStore& m_store;
    ConfirmAction m_confirm;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    int m_width = 0;
    int m_shownMode = -1;
    QPointer<QDialog> m_failureSheet;
};

} // namespace vantrel
