#pragma once

#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QWidget>

class QBoxLayout;

namespace vantrel {

class CursorSpotlightStore;
class KeyboardLayouts;
class ShortcutRegistry;
class SpotlightPreview;
class TextLabel;

// A miniature screen with the pointer in the middle and a mode's effect around it.
class SpotlightModeGlyph final : public QWidget {
    Q_OBJECT
public:
    SpotlightModeGlyph(SpotlightMode mode, const SpotlightStyle& style, QWidget* parent = nullptr);
    void setStyle(const SpotlightStyle& style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpotlightMode m_mode;
    SpotlightStyle m_style;
};

// The Mouse & Cursor page's Cursor section: the engine bar, the mode cards,
// the mode's settings beside a live preview, clicks, behaviour and shortcuts.
class CursorSection final : public QWidget {
    Q_OBJECT
public:
    CursorSection(CursorSpotlightStore& store, const KeyboardLayouts* layouts, ShortcutRegistry* owners,
                  QWidget* parent = nullptr);

    SpotlightPreview* preview() const { return m_preview; }
    static constexpr int kSideBySideWidth = 800;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrangeModeArea(int width);

    CursorSpotlightStore& m_store;
    QWidget* m_modeArea;
    QBoxLayout* m_modeLayout;
    QWidget* m_modeBlockHolder;
    QWidget* m_previewSection;
    SpotlightPreview* m_preview;
    TextLabel* m_previewNote;
    TextLabel* m_status;
    TextLabel* m_shortcutText;
    class ToggleSwitch* m_switch;
    QWidget* m_trailingClicks;
    std::vector<class ModeCard*> m_cards;
    std::optional<SpotlightMode> m_shownMode;
    bool m_sideBySide = false;
};

} // namespace vantrel
