#pragma once

// The cleanup basket in front of the user: the bar along the bottom of the
// Disk Cleanup page, and the sheet that lists every item by section.

#include "tools/disk_cleanup/disk_cleanup.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class CleanupViewStore;
class KitButton;
class TextLabel;

// "1 item", "2 items".
QString itemCount(std::size_t count);
// The heading of a section in the review sheet.
QString basketSectionTitle(const QString& source);

// A small indeterminate progress indicator.
class SmallSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit SmallSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_timer = 0;
    int m_step = 0;
};

class BasketBar final : public QWidget {
    Q_OBJECT
public:
    BasketBar(CleanupViewStore& store, std::function<void()> onReview, std::function<void()> onMoveToTrash, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    CleanupViewStore& m_store;
    TextLabel* m_count;
    TextLabel* m_total;
    SmallSpinner* m_spinner;
    KitButton* m_review;
    KitButton* m_move;
};

class BasketReviewRow final : public QWidget {
    Q_OBJECT
public:
    BasketReviewRow(const BasketItem& item, const QString& home, std::function<void()> onReveal, std::function<void()> onRemove,
                    QWidget* parent = nullptr);
};

class BasketReviewSheet final : public QDialog {
    Q_OBJECT
public:
    explicit BasketReviewSheet(CleanupViewStore& store, QWidget* parent = nullptr);

private:
    void rebuild();
    CleanupViewStore& m_store;
    TextLabel* m_summary;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    KitButton* m_removeAll;
    KitButton* m_move;
};

} // namespace vantrel
