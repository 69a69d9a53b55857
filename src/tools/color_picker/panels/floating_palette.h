#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QString>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vantrel {

class ColorPickerStore;
class UserDefaults;

struct FloatingPaletteItem {
    QUuid id;
    QString name;
    ColorValue color;
    bool isHistory = false;
};

// The active palette's swatches, or when it has none the 24 newest recent colours.
std::vector<FloatingPaletteItem> floatingPaletteItems(ColorPickerStore& store);

// The palette's content: header (palette menu, pick, Keep on Top), tiles and footer.
class FloatingPaletteView final : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPaletteView(ColorPickerStore& store, QWidget* parent = nullptr);
    void reload();
    // A tile was clicked: copy in the default format, record, confirm, close unless pinned.
    void copy(const FloatingPaletteItem& item);

    QString paletteMenuTitle() const;
    int tileCount() const;
    QString footerText() const;
    bool showsEmptyState() const;

Q_SIGNALS:
    void closeRequested();

private:
    ColorPickerStore& m_store;
    QToolButton* m_menu = nullptr;
    QToolButton* m_pin = nullptr;
    QWidget* m_tiles = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_footer = nullptr;
    std::vector<FloatingPaletteItem> m_items;
};

// Owns the "Colour Palette" panel: made on first show, kept, its frame remembered.
class FloatingPaletteController {
public:
    static constexpr char kFrameKey[] = "NSWindow Frame VantrelColorPalette";

    FloatingPaletteController(ColorPickerStore& store, UserDefaults* defaults);
    ~FloatingPaletteController();

    void show();
    void hide();
    void toggle();
    void applyPinned(bool pinned);
    QWidget* panel() const { return m_panel.get(); }
    FloatingPaletteView* view() const { return m_view; }

private:
    ColorPickerStore& m_store;
    UserDefaults* m_defaults;
    std::unique_ptr<QWidget> m_panel;
    FloatingPaletteView* m_view = nullptr;
};

} // namespace vantrel
