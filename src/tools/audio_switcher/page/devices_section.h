#pragma once

// The Devices section of the Audio Control page: the output and microphone
// cards side by side, the sound-effects card below, the page's device rows,
// the mute-all-microphones row and a favourite's shortcut popover.

#include "tools/audio_switcher/controls/device_row.h"
#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QToolButton;

namespace vantrel {

class TextLabel;
class KitButton;
class ShortcutRecorder;

// The route card's subtitle and the text of an empty device list.
QString routeCardSubtitle(const AudioSwitcherStore& store, AudioRoute route);
QString routeCardEmptyText(const AudioSwitcherStore& store, AudioRoute route);
// A page row's detail: the row's subtitle, then " · " and a favourite's shortcut.
QString pageRowDetail(const DeviceRowLook& look);
// The favourite's menu: shortcut, order and removal ("-" is a divider).
std::vector<RowMenuItem> favoriteMenu(AudioSwitcherStore& store, const FavoriteDevice& favorite, AudioRoute route,
                                      std::function<void()> recordShortcut);

struct MicMuteRowLook {
    QString title;
    QString subtitle;
    QString symbol;
    bool hasProblem = false;
    bool isMuted = false;
    QString button;
    bool buttonEnabled = true;
};
MicMuteRowLook micMuteRowLook(const AudioSwitcherSettings& settings);

// Records a favourite's global shortcut; writes it into the favourite in place.
class FavoriteShortcutPopover : public QWidget {
    Q_OBJECT
public:
    FavoriteShortcutPopover(AudioSwitcherStore& store, const QString& favoriteID, const QString& name, AudioRoute route,
                            QWidget* parent = nullptr);
    ShortcutRecorder* recorder() const { return m_recorder; }

private:
    ShortcutRecorder* m_recorder;
};

class AudioPageDeviceRow : public QWidget {
    Q_OBJECT
public:
    AudioPageDeviceRow(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route, QWidget* parent = nullptr);
    const DeviceRowLook& look() const { return m_look; }
    QToolButton* starButton() const { return m_star; }
    QToolButton* favoriteMenuButton() const { return m_menu; }
    QWidget* shortcutPopover() const { return m_popover; }
    void showShortcutPopover();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    DeviceRowModel m_row;
    AudioRoute m_route;
    DeviceRowLook m_look;
    bool m_hovered = false;
    QToolButton* m_star = nullptr;
    QToolButton* m_menu = nullptr;
    QPointer<QWidget> m_popover;
};

class MicMuteAllRow : public QWidget {
    Q_OBJECT
public:
    explicit MicMuteAllRow(AudioSwitcherStore& store, QWidget* parent = nullptr);
    KitButton* button() const { return m_button; }
    void refresh();

private:
    QPointer<AudioSwitcherStore> m_store;
    class SymbolView* m_icon;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    KitButton* m_button;
};

class AudioRouteCard : public QWidget {
    Q_OBJECT
public:
    AudioRouteCard(AudioSwitcherStore& store, AudioRoute route, std::optional<QString> pinnedActive,
                   QWidget* parent = nullptr);
    void refresh();
    TextLabel* nameLabel() const { return m_name; }
    TextLabel* subtitleLabel() const { return m_subtitle; }
    std::vector<AudioPageDeviceRow*> rows() const;
    // Opens another tool's page (the Display Control link).
    std::function<void()> openDisplayControl;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    AudioRoute m_route;
    std::optional<QString> m_pinned;
    QWidget* m_icon = nullptr;
    QVBoxLayout* m_iconHost;
    TextLabel* m_name;
    TextLabel* m_subtitle;
    QWidget* m_spinner;
    QWidget* m_levelArea;
    KitButton* m_displayLink;
    QVBoxLayout* m_list;
    TextLabel* m_warning = nullptr;
};

class SoundEffectsCard : public QWidget {
    Q_OBJECT
public:
    explicit SoundEffectsCard(AudioSwitcherStore& store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AudioDevicesSection : public QWidget {
    Q_OBJECT
public:
    explicit AudioDevicesSection(AudioSwitcherStore& store, QWidget* parent = nullptr);
    const std::map<AudioRoute, QString>& pinned() const { return m_pinned; }
    AudioRouteCard* card(AudioRoute route) const { return route == AudioRoute::input ? m_input : m_output; }
    std::function<void()> openDisplayControl;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QPointer<AudioSwitcherStore> m_store;
    std::map<AudioRoute, QString> m_pinned;
    QVBoxLayout* m_layout;
    AudioRouteCard* m_output = nullptr;
    AudioRouteCard* m_input = nullptr;
    QWidget* m_columns = nullptr;
};

} // namespace vantrel
