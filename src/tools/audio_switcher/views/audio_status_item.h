#pragma once

// Audio Control's own menu-bar item: a second tray icon for the current
// output (or the mute state), and the compact switcher panel it opens. Main
// thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QSystemTrayIcon;

namespace vantrel {

class AudioSwitcherStore;

// What the item shows for the store's state.
struct AudioStatusLook {
    QString symbol;
    QString title; // empty, or a space and the output's (shortened) name
    bool imageLeading = false; // image then title; else image only
    QString accessibilityLabel;
    bool operator==(const AudioStatusLook&) const = default;
};
AudioStatusLook audioStatusLook(const AudioSwitcherStore& store);

// The item as the menu bar draws it: its symbol and title.
class AudioStatusButton : public QWidget {
    Q_OBJECT
public:
    explicit AudioStatusButton(QWidget* parent = nullptr);
    void setLook(const AudioStatusLook& look);
    const AudioStatusLook& look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioStatusLook m_look;
};

class AudioStatusItem : public QObject {
    Q_OBJECT
public:
    explicit AudioStatusItem(QObject* parent = nullptr);
    ~AudioStatusItem() override;

    void setStore(AudioSwitcherStore* store) { m_store = store; }

    void show();
    void hide();
    void refresh();
    void togglePopover();
    void showPopover();

    bool isShown() const { return m_item != nullptr; }
    QSystemTrayIcon* item() const { return m_item; }
    QWidget* popover() const { return m_popover; }
    QWidget* anchor() const { return m_anchor; }
    const AudioStatusLook& look() const { return m_look; }
    int itemsCreated() const { return m_itemsCreated; }

    // The centre of the frame lies on some screen grown by a point on every side.
    static bool isOnScreen(const QRect& frame);

private:
    void popoverDidClose();

    QPointer<AudioSwitcherStore> m_store;
    QSystemTrayIcon* m_item = nullptr;
    QPointer<QWidget> m_popover;
    QPointer<QWidget> m_anchor;
    AudioStatusLook m_look;
    int m_itemsCreated = 0;
};

} // namespace vantrel
