#include "kit/services/shortcuts/shortcut_recorder.h"

#include "kit/services/shortcuts/qt_key_translation.h"
#include "platform/input/key_codes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

const QString ShortcutRecorder::kIncludeModifierMessage =
    QStringLiteral("Include ⌘, ⌃ or ⌥, so the shortcut doesn't fire while you type.");

ShortcutRecorder::ShortcutRecorder(const KeyboardLayouts* layouts, QWidget* parent)
    : QWidget(parent), m_layouts(layouts) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setAlignment(Qt::AlignVCenter);

    m_recordButton = new QPushButton(this);
    m_recordButton->setObjectName(QStringLiteral("recordButton"));
    m_recordButton->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_recordButton->setMinimumWidth(110);
    connect(m_recordButton, &QPushButton::clicked, this, [this] {
        if (m_recording) stopRecording();
        else startRecording();
    });

    m_clearButton = new QToolButton(this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setAccessibleName(QStringLiteral("Clear Shortcut"));
    QIcon clearIcon = QIcon::fromTheme(QStringLiteral("edit-clear"));
    if (clearIcon.isNull()) clearIcon = style()->standardIcon(QStyle::SP_LineEditClearButton);
    m_clearButton->setIcon(clearIcon);
    m_clearButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_clearButton, &QToolButton::clicked, this, [this] { writeShortcut(std::nullopt); });

    m_defaultButton = new QPushButton(this);
    m_defaultButton->setObjectName(QStringLiteral("defaultButton"));
    m_defaultButton->setFlat(true);
    m_defaultButton->setCursor(Qt::PointingHandCursor);
    m_defaultButton->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; }"));
    connect(m_defaultButton, &QPushButton::clicked, this, [this] {
        if (m_default) writeShortcut(m_default);
    });

    // Trailing alignment: the controls sit at the right edge.
    row->addStretch(1);
    row->addWidget(m_recordButton);
    row->addWidget(m_clearButton);
    row->addWidget(m_defaultButton);
    column->addLayout(row);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    QFont caption = m_messageLabel->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_messageLabel->setFont(caption);
    m_messageLabel->setStyleSheet(QStringLiteral("color: orange;"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignRight);
    column->addWidget(m_messageLabel);

    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    if (m_monitorInstalled && qApp) qApp->removeEventFilter(this);
}

void ShortcutRecorder::setShortcut(std::optional<KeyCombo> shortcut) {
    m_shortcut = std::move(shortcut);
    refresh();
}

void ShortcutRecorder::setOnShortcutChanged(std::function<void(const std::optional<KeyCombo>&)> callback) {
    m_onShortcutChanged = std::move(callback);
}

void ShortcutRecorder::setDefaultShortcut(std::optional<KeyCombo> shortcut) {
    m_default = std::move(shortcut);
    refresh();
}

void ShortcutRecorder::setClearHelp(const QString& help) { m_clearButton->setToolTip(help); }
void ShortcutRecorder::setOnSuspend(std::function<void()> callback) { m_onSuspend = std::move(callback); }
void ShortcutRecorder::setOnResume(std::function<void()> callback) { m_onResume = std::move(callback); }
void ShortcutRecorder::setValidate(std::function<std::optional<QString>(const KeyCombo&)> validate) {
    m_validate = std::move(validate);
}

void ShortcutRecorder::startRecording() {
    if (m_recording) return;
    m_message.reset();
    m_recording = true;
    if (m_onSuspend) m_onSuspend();
    // The local monitor: every key-down of the app comes here while recording.
    if (qApp && !m_monitorInstalled) {
        qApp->installEventFilter(this);
        m_monitorInstalled = true;
    }
    refresh();
}

void ShortcutRecorder::stopRecording() {
    if (!m_recording) return;
    if (m_monitorInstalled && qApp) qApp->removeEventFilter(this);
    m_monitorInstalled = false;
    m_recording = false;
    if (m_onResume) m_onResume();
    refresh();
}

void ShortcutRecorder::handleKeyDown(std::uint16_t keyCode, std::uint64_t flags) {
    if (!m_recording) return;
    if (keyCode == keycode::kEscape) {
        stopRecording();
        return;
    }
    const auto combo = KeyCombo::fromKeyDown(keyCode, flags, charactersIgnoringModifiers(keyCode, m_layouts));
    if (!combo) {
        m_message = kIncludeModifierMessage;
        refresh();
        return;
    }
    if (auto refusal = m_validate ? m_validate(*combo) : std::nullopt) {
        m_message = *refusal;
        refresh();
        return;
    }
    writeShortcut(*combo);
    stopRecording();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!m_recording) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep menu and window shortcuts from firing: the key belongs to the recorder.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Qt hands one key press to several objects on its way; take it once.
        if (!watched->isWidgetType() && !watched->isWindowType()) return true;
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto press = macKeyPress(*key, m_layouts)) {
            // Pressing a modifier alone is not a key-down.
            if (press->keyCode < keycode::kRightCommand || press->keyCode > keycode::kFunction)
                handleKeyDown(press->keyCode, press->flags);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::writeShortcut(std::optional<KeyCombo> shortcut) {
    m_shortcut = std::move(shortcut);
    if (m_onShortcutChanged) m_onShortcutChanged(m_shortcut);
    refresh();
}

void ShortcutRecorder::refresh() {
    if (m_recording) {
        m_recordButton->setText(QStringLiteral("Press a shortcut"));
        m_recordButton->setToolTip(QStringLiteral("Press keys with ⌘, ⌃ or ⌥. Esc cancels."));
    } else {
        m_recordButton->setText(m_shortcut ? m_shortcut->displayString() : QStringLiteral("Record Shortcut"));
        m_recordButton->setToolTip(QStringLiteral("Click to record a new shortcut"));
    }
    m_clearButton->setVisible(m_shortcut.has_value() && !m_recording);
    const bool offerDefault = m_default.has_value() && m_default != m_shortcut && !m_recording;
    m_defaultButton->setVisible(offerDefault);
    if (m_default) m_defaultButton->setText(QString(QStringLiteral("Use ") + m_default->displayString()));
    m_messageLabel->setVisible(m_message.has_value());
    m_messageLabel->setText(m_message.value_or(QString()));
}

} // namespace vantrel
