#pragma once

#include "kit/services/shortcuts/key_combo.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vantrel {

class KeyboardLayouts;

// The control on settings pages that records a global shortcut: click, press
// a combination, and it is checked and stored in the owner's settings.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static const QString kIncludeModifierMessage;

    explicit ShortcutRecorder(const KeyboardLayouts* layouts, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The owner's current shortcut; the recorder writes it back through onShortcutChanged.
    void setShortcut(std::optional<KeyCombo> shortcut);
    const std::optional<KeyCombo>& shortcut() const { return m_shortcut; }
    void setOnShortcutChanged(std::function<void(const std::optional<KeyCombo>&)> callback);

    void setDefaultShortcut(std::optional<KeyCombo> shortcut);
    void setClearHelp(const QString& help);
    // Called when recording starts: owners unregister their hot key here.
    void setOnSuspend(std::function<void()> callback);
    // Called when recording ends, however it ends: owners register again.
    void setOnResume(std::function<void()> callback);
    // The owner's check: nothing accepts, a sentence refuses.
    void setValidate(std::function<std::optional<QString>(const KeyCombo&)> validate);

    bool isRecording() const { return m_recording; }
    const std::optional<QString>& message() const { return m_message; }

    void startRecording();
    void stopRecording();
    // One key-down taken while recording.
    void handleKeyDown(std::uint16_t keyCode, std::uint64_t flags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void writeShortcut(std::optional<KeyCombo> shortcut);
    void refresh();

    const KeyboardLayouts* m_layouts;
    std::optional<KeyCombo> m_shortcut;
    std::optional<KeyCombo> m_default;
    std::function<void(const std::optional<KeyCombo>&)> m_onShortcutChanged;
    std::function<void()> m_onSuspend;
    std::function<void()> m_onResume;
    std::function<std::optional<QString>(const KeyCombo&)> m_validate;
    bool m_recording = false;
    bool m_monitorInstalled = false;
    std::optional<QString> m_message;

    QPushButton* m_recordButton;
    QToolButton* m_clearButton;
    QPushButton* m_defaultButton;
    QLabel* m_messageLabel;
};

} // namespace vantrel
