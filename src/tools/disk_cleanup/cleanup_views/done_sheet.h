#pragma once

// The sheet after a move to the Trash: what happened to this cleanup as its
// History entry changes (moved, undone, emptied), with Undo, Empty Trash for
// exactly its items, and the lists of items that were left alone.

#include "tools/disk_cleanup/basket/trash_service.h"

#include <QDialog>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;
class QHBoxLayout;

namespace vantrel {

class CleanupViewStore;
class KitButton;

// Asks the user to confirm (title, message, destructive button); true to go ahead.
using ConfirmAction = std::function<bool(QWidget* parent, const QString& title, const QString& message, const QString& button)>;
ConfirmAction systemConfirm();

// One item left alone, with the reason and, when its place still exists, a
// way to show it.
class FailureRow final : public QWidget {
    Q_OBJECT
public:
    FailureRow(const TrashFailure& failure, const QString& home, std::function<void(const QUrl&)> reveal, QWidget* parent = nullptr);
};

// The items an action left alone under a counted title.
class FailureList final : public QWidget {
    Q_OBJECT
public:
    FailureList(const QString& verb, const std::vector<TrashFailure>& failures, const QString& home,
                std::function<void(const QUrl&)> reveal, QWidget* parent = nullptr);
    static QString title(std::size_t count, const QString& verb);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CleanupDoneSheet final : public QDialog {
    Q_OBJECT
public:
    struct Report {
        std::optional<QUuid> entryID;
        std::vector<TrashFailure> failures;
    };
    CleanupDoneSheet(CleanupViewStore& store, Report report, ConfirmAction confirm = systemConfirm(), QWidget* parent = nullptr);

    // The header's title and text for the entry's state (public for tests).
    struct Header {
        QString symbol;
        QString title;
        QString text;
    };
    Header header() const;

private:
    void rebuild();
    void undo();
    void emptyTrash();

    CleanupViewStore& m_store;
    Report m_report;
    ConfirmAction m_confirm;
    std::vector<TrashFailure> m_undoFailures;
    std::vector<TrashFailure> m_emptyFailures;
    QVBoxLayout* m_content;
    QWidget* m_body = nullptr;
    QHBoxLayout* m_bar;
    QWidget* m_barContent = nullptr;
};

} // namespace vantrel
