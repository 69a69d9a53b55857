#pragma once

// Where alerts and interface sounds play: follow the output, or a chosen
// device from the list, with a note and a button that moves them to the output.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include "kit/ui/widgets.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vantrel {

class KitButton;

// The key a row is highlighted by: "output|uid", "input|uid", "effects|uid".
QString highlightKey(AudioRoute route, const QString& uid);

class EffectsControls : public QWidget {
    Q_OBJECT
public:
    EffectsControls(AudioSwitcherStore& store, bool compact, Binding<std::optional<QString>> highlighted,
                    QWidget* parent = nullptr);
    void refresh();
    KitButton* moveAlertsButton() const { return m_move; }
    std::vector<QAbstractButton*> segments() const { return {m_follow, m_choose}; }

private:
    QPointer<AudioSwitcherStore> m_store;
    bool m_compact;
    Binding<std::optional<QString>> m_highlighted;
    QAbstractButton* m_follow;
    QAbstractButton* m_choose;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    TextLabel* m_note;
    KitButton* m_move;
};

} // namespace vantrel
