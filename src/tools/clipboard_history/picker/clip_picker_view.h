#pragma once

// What the clipboard picker shows: search field with the pause state and the
// More menu, filter chips and pinboard menu, the rows, the preview column
// and the footer. Reads the session and the store; acts through the controller.

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QMenu;
class QVBoxLayout;
class QScrollArea;

namespace vantrel {

class AppLookup;
class ClipPickerController;
class FileAvailability;
struct ClipItem;
struct ClipboardSettings;
struct MenuEntry;
struct Pinboard;

// A row's second line: summary, text found in an image, missing files, the
// source app (when shown) and how long ago, joined with " · ".
QString clipDetailLine(const ClipItem& clip, const ClipboardSettings& settings, const FileAvailability* files,
                       const AppLookup* apps, const QDateTime& now);
// What a screen reader says for a row: kind, title, age, pinboard, chosen.
QString clipAccessibilityText(const ClipItem& clip, const std::vector<Pinboard>& pinboards, bool isMarked,
                              const QDateTime& now);

// Fills a Qt menu from menu entries (dividers, submenus, buttons).
void addMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
class TextLabel;

class ClipPickerView final : public QWidget {
    Q_OBJECT
public:
    // `canPostEvents`: whether direct paste is allowed (asked at each redraw).
    ClipPickerView(ClipPickerController& controller, std::function<bool()> canPostEvents,
                   std::function<void()> allowDirectPaste, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    void refresh();
    // The footer's text as drawn: message, hints or the chosen count.
    QString footerText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void rebuildChips();
    void rebuildPreview();

    ClipPickerController& m_controller;
    std::function<bool()> m_canPost;
    std::function<void()> m_allowDirectPaste;
    QLineEdit* m_search = nullptr;
    QWidget* m_paused = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_listArea = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_footer = nullptr;
    TextLabel* m_footerText = nullptr;
    QWidget* m_allow = nullptr;
};

} // namespace vantrel
