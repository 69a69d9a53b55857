#pragma once

// The explorer's folder columns (header, rows with size bars and basket
// marks, or the column's state) and the search results list.

#include <QListWidget>
#include <QUuid>
#include <QWidget>

namespace vantrel {

class DiskCleanupStore;
struct ExploreEntry;

class ExploreColumnView final : public QWidget {
    Q_OBJECT
public:
    ExploreColumnView(DiskCleanupStore& store, int index, QWidget* parent = nullptr);
    // Reads the column at this index of the explorer again.
    void refresh();
    QListWidget* list() const { return m_list; }
    QString headerTotal() const;
    QString stateText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiskCleanupStore& m_store;
    int m_index;
    QUuid m_id;
    class TextLabel* m_name;
    class TextLabel* m_total;
    class TextLabel* m_state;
    class TextLabel* m_stateDetail;
    QListWidget* m_list;
};

// The search's matches with the note past 300, "Searching…" or the empty view.
class SearchResultsView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchResultsView(DiskCleanupStore& store, QWidget* parent = nullptr);
    void refresh(const QString& query);
    QListWidget* list() const { return m_list; }

private:
    DiskCleanupStore& m_store;
    QListWidget* m_list;
    class TextLabel* m_note;
    class TextLabel* m_state;
};

// "~/Projects" for a folder in the home folder.
QString abbreviatedHome(const QString& path, const QString& home);

} // namespace vantrel
