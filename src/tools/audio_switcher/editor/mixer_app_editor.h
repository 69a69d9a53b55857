#pragma once

// The detail pane of the page's mixer for one app: output, equaliser,
// balance, channels, MIDI control, pin and reset. It keeps no state: every
// change goes to the store and the pane is drawn again from it.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace vantrel {

// "Playing · 80% · Using the microphone".
QString mixerStatusLine(const MixerApp& app, const AppAudioSettings& settings, bool allMuted);
QString mixerOutputDetail(const AppAudioSettings& settings, const AudioSnapshot& snapshot);
// "Centre", "30% left", "100% right".
QString mixerBalanceText(float balance);
// The output picker's entries: (title, uid); "" is the Mac's output, "-" a divider.
std::vector<std::pair<QString, QString>> mixerOutputEntries(const AudioSwitcherStore& store, const AppAudioSettings& settings);
// The MIDI row for the app: detail and button.
std::pair<QString, QString> mixerMIDIRow(const AudioSwitcherStore& store, const QString& appID);

class MixerAppEditor : public QWidget {
    Q_OBJECT
public:
    MixerAppEditor(AudioSwitcherStore& store, const MixerApp& app, QWidget* parent = nullptr);
    QComboBox* outputPicker() const { return m_output; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void storeChanged();
    void rebuild();

    QPointer<AudioSwitcherStore> m_store;
    MixerApp m_app;
    QVBoxLayout* m_rows;
    QWidget* m_content = nullptr;
    QComboBox* m_output = nullptr;
    QByteArray m_shown;
    QTimer m_retry;
};

QWidget* makeAudioAppEditor(AudioSwitcherStore& store, const MixerApp& app, QWidget* parent);

} // namespace vantrel
