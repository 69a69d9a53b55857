#pragma once

// One device of a route's list: connected now, or remembered and missing.
// The look both the compact panel's rows and the page's rows are drawn from,
// the row menu, and the panel's row.

#include "tools/audio_switcher/store/audio_switcher_store.h"
#include "tools/audio_switcher/engine/audio_preset.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace vantrel {

class TextLabel;
class SymbolView;
class KitButton;

// What a row derives from the store.
struct DeviceRowLook {
    QString uid;
    QString name; // the device's own name, without the duplicate label
    AudioTransport transport = AudioTransport::unknown;
    bool connected = false;
    bool current = false;
    bool switching = false;
    std::optional<FavoriteDevice> favorite;
    QString subtitle;
    std::optional<AudioDeviceInfo> matching; // a look-alike connected in another port
    QString accessibilityLabel;
    QString accessibilityValue;
    QString symbol;
};
DeviceRowLook deviceRowLook(const AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route);

// One item of a row's context menu; a title of "-" is a divider.
struct RowMenuItem {
    QString title;
    bool enabled = true;
    std::function<void()> run;
};
// The panel row's menu (the page's row adds the favourite menu).
std::vector<RowMenuItem> deviceRowMenu(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route);
// Adds or removes the favourite: a connected device toggles, a missing one only ever leaves.
void toggleFavorite(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route);
// Makes the connected device the route's default; a missing one does nothing.
void selectRow(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route);

// A small indeterminate spinner.
class MiniSpinner : public QWidget {
    Q_OBJECT
public:
    explicit MiniSpinner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_timer = 0;
    int m_step = 0;
};

// The compact panel's row: highlighted rows draw white on the accent colour.
class AudioDeviceRow : public QWidget {
    Q_OBJECT
public:
    AudioDeviceRow(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route, bool isHighlighted,
                   bool showsFavoriteButton, QWidget* parent = nullptr);
    const DeviceRowLook& look() const { return m_look; }
    const DeviceRowModel& row() const { return m_row; }
    bool isHighlighted() const { return m_highlighted; }
    QToolButton* favoriteButton() const { return m_star; }
    KitButton* useMatchingButton() const { return m_use; }
    // Pointer entered: the panel moves its highlight here.
    std::function<void()> onHover;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    DeviceRowModel m_row;
    AudioRoute m_route;
    bool m_highlighted;
    DeviceRowLook m_look;
    QToolButton* m_star = nullptr;
    KitButton* m_use = nullptr;
};

} // namespace vantrel
