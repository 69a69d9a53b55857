#pragma once

// Settings laid out as titled blocks of rows, each with a title, an optional
// detail, an optional information button and a control at the trailing edge.

#include "kit/ui/widgets.h"

#include <QFrame>

class QVBoxLayout;

namespace vantrel {

// A column at most 680 points wide, centred; its children leading-aligned.
class SettingsColumn : public QWidget {
    Q_OBJECT
public:
    explicit SettingsColumn(QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
    QWidget* column() const { return m_column; }

private:
    QWidget* m_column;
    QVBoxLayout* m_layout;
};

// A headline title over the rows in a rounded, softly filled box.
class SettingsBlock : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBlock(const QString& title, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    TextLabel* titleLabel() const { return m_title; }
    RoundedSurface* box() const { return m_box; }

private:
    TextLabel* m_title;
    RoundedSurface* m_box;
    QVBoxLayout* m_rows;
};

class InfoPopover;

// An "info.circle" button that shows an explanation in a popover.
class InfoButton : public KitButton {
    Q_OBJECT
public:
    InfoButton(const QString& title, const QString& text, QWidget* parent = nullptr);
    bool isShowingExplanation() const { return m_showing; }
    QWidget* popover() const;

private:
    void toggle();

    QString m_text;
    bool m_showing = false;
    QPointer<InfoPopover> m_popover;
};

class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const std::optional<QString>& detail, bool isWarning,
                const std::optional<QString>& info, QWidget* control, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* detailLabel() const { return m_detail; }
    InfoButton* infoButton() const { return m_info; }
    QWidget* control() const { return m_control; }

private:
    TextLabel* m_title;
    TextLabel* m_detail = nullptr;
    InfoButton* m_info = nullptr;
    QWidget* m_control;
};

// A settings row whose control is a small switch bound to the setting.
class SettingsToggleRow : public SettingsRow {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, const std::optional<QString>& detail, const Binding<bool>& isOn,
                      const std::optional<QString>& info = std::nullopt, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return m_toggle; }

private:
    ToggleSwitch* m_toggle;
};

} // namespace vantrel
