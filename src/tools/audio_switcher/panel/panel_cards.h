#pragma once

// The panel's setup buttons and its two orange cards: a setup that can be
// applied only in part, and the store's notice.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vantrel {

class KitButton;
class TextLabel;

// "Applying", "In use" or nothing.
QString setupButtonState(const AudioSwitcherStore& store, const AudioPreset& setup);

class SetupButton : public QPushButton {
    Q_OBJECT
public:
    SetupButton(AudioSwitcherStore& store, const AudioPreset& setup, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    AudioPreset m_setup;
    QString m_state;
};

class OrangeCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class PartialSetupCard : public OrangeCard {
    Q_OBJECT
public:
    PartialSetupCard(AudioSwitcherStore& store, const AudioSwitcherStore::PartialConfirmation& confirmation, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return m_title; }
    KitButton* applyButton() const { return m_apply; }
    KitButton* cancelButton() const { return m_cancel; }

private:
    TextLabel* m_title;
    KitButton* m_apply;
    KitButton* m_cancel;
};

class NoticeCard : public OrangeCard {
    Q_OBJECT
public:
    NoticeCard(AudioSwitcherStore& store, const QString& text, QWidget* parent = nullptr);
    KitButton* closeButton() const { return m_close; }

private:
    KitButton* m_close;
};

} // namespace vantrel
