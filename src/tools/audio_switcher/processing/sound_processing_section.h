#pragma once

// The Sound Processing section of the Audio Control page: night mode,
// loudness matching and lowering other apps during calls, each a card with a
// switch, beside the headphone correction card; why processing isn't running
// when it can't; and a fresh read of the System Audio Recording answer each
// time the section shows, the app comes to the front or a problem changes.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace vantrel {

class ProcessingCard;
class HeadphoneCorrectionCard;
class TextLabel;

// Why one card's processing isn't running, or none.
std::optional<AppAudioProblem> processingCardProblem(bool supportsAppAudio, bool flag,
                                                     const std::optional<SystemAudioAccess>& state);
// The call-ducking levels offered, and how each reads ("30%").
const std::vector<float>& duckLevelChoices();
QString duckLevelTitle(float level);
// The answer as the store reads it ("granted" …), as a state; none for anything else.
std::optional<SystemAudioAccess> systemAudioAccessFromText(const std::optional<QString>& text);

class SoundProcessingSection : public QWidget {
    Q_OBJECT
public:
    explicit SoundProcessingSection(AudioSwitcherStore& store, QWidget* parent = nullptr);

    // Reads the System Audio Recording answer and hands it to the store.
    void refreshPermission();

    QWidget* statusLine() const { return m_status; }
    ProcessingCard* nightCard() const { return m_night; }
    ProcessingCard* loudnessCard() const { return m_loudness; }
    ProcessingCard* duckingCard() const { return m_ducking; }
    HeadphoneCorrectionCard* correctionCard() const { return m_correction; }
    QComboBox* duckLevelPicker() const { return m_duckLevel; }
    QWidget* duckLevelRow() const { return m_duckRow; }
    TextLabel* shortcutNote() const { return m_shortcutNote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged();
    void refresh();

    QPointer<AudioSwitcherStore> m_store;
    QVBoxLayout* m_statusSlot;
    QWidget* m_status = nullptr;
    // What the status line shows: the problem, or the older-system notice (-1: nothing yet).
    std::optional<AppAudioProblem> m_shownProblem;
    int m_shownStatus = -1;
    std::optional<AppAudioProblem> m_lastProblem;
    ProcessingCard* m_night;
    ProcessingCard* m_loudness;
    ProcessingCard* m_ducking;
    HeadphoneCorrectionCard* m_correction;
    TextLabel* m_shortcutNote;
    QWidget* m_duckRow;
    QComboBox* m_duckLevel;
};

} // namespace vantrel
