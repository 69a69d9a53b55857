#pragma once

// What the clipboard picker shows: search field with the pause state and the
// More menu, filter chips and pinboard menu, the rows, the preview column
// and the footer. Reads the session and the store; acts through the controller.

#include "kit/base/main_loop.h"

#include <QDateTime>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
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
struct ClipPreviewData;

// A row's second line: summary, text found in an image, missing files, the
// source app (when shown) and how long ago, joined with " · ".
QString clipDetailLine(const ClipItem& clip, const ClipboardSettings& settings, const FileAvailability* files,
                       const AppLookup* apps, const QDateTime& now);
// What a screen reader says for a row: kind, title, age, pinboard, chosen.
QString clipAccessibilityText(const ClipItem& clip, const std::vector<Pinboard>& pinboards, bool isMarked,
                              const QDateTime& now);

// The pinboard menu's face: the chosen pinboard's name, else "All Pinboards".
QString pinboardMenuTitle(const std::optional<QUuid>& board, const std::vector<Pinboard>& pinboards);
// "All Pinboards", a divider, then one entry per pinboard (which also shows only pinned clips).
std::vector<MenuEntry> pinboardMenuEntries(ClipPickerController& controller);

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
    // How far the preview column is in (0 out, 1 in) while it slides.
    double previewShown() const { return m_previewShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void rebuildChips();
    void rebuildPreview();
    void fillPreview(const ClipItem& clip);
    void showLoaded(const ClipPreviewData& data);
    void slidePreview(bool in);
    void setPreviewShown(double shown);
    void scrollToSelection(QWidget* row);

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
    QWidget* m_preview = nullptr; // the pane
    QWidget* m_footer = nullptr;
    TextLabel* m_footerText = nullptr;
    QWidget* m_allow = nullptr;
    QWidget* m_previewDivider = nullptr; // the column: a hairline and the pane
    QGraphicsOpacityEffect* m_previewFade = nullptr;
    std::optional<QUuid> m_previewClip;
    std::optional<QUuid> m_lastSelection;
    int m_previewLoad = 0; // the newest load; older answers are dropped
    bool m_previewWanted = false;
    bool m_previewHadText = false;
    int m_scrollTarget = 0;
    std::optional<int> m_keepScroll; // where the list stays while rows are rebuilt
    double m_previewShown = 0;
    ScopedTimer m_previewTimer;
    ScopedTimer m_scrollTimer;
};

} // namespace vantrel
