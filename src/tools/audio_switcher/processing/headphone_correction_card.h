#pragma once

// The headphone correction card: the AutoEQ profile of the output in use,
// switched on and off, imported from a ParametricEQ.txt, replaced or removed,
// and which other outputs have one saved.

#include "tools/audio_switcher/processing/processing_cards.h"

#include <functional>

namespace vantrel {

class KitButton;

// "Sennheiser HD 600: 10 filters, preamp -6.2 dB · On".
QString correctionSummary(const HeadphoneCorrection& correction);
// The output in use, when the snapshot has it.
std::optional<AudioDeviceInfo> correctionOutput(const AudioSwitcherStore& store);
// The names of the other outputs with a saved profile, sorted and joined with ", "; empty when none.
QString otherCorrectionNames(const AudioSwitcherStore& store);

class HeadphoneCorrectionCard : public ProcessingCardFrame {
    Q_OBJECT
public:
    explicit HeadphoneCorrectionCard(AudioSwitcherStore& store, QWidget* parent = nullptr);

    // The file open panel: a path, or none when cancelled. Tests answer it.
    std::function<std::optional<QString>(const QString& message)> chooseFile;

    void importProfile();
    void removeProfile();
    void switchCorrection(bool on);
    void refresh();

    ToggleSwitch* onSwitch() const { return m_switch; }
    std::vector<KitButton*> buttons() const;
    QWidget* problemRow() const { return m_problemRow; }

private:
    QPointer<AudioSwitcherStore> m_store;
    ToggleSwitch* m_switch;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    QWidget* m_problemRow = nullptr;
    QString m_shown;
};

} // namespace vantrel
