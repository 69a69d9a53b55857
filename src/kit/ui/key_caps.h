#pragma once

// A stored shortcut drawn the way the whole app shows shortcuts: one cap
// holding the glyphs and the key, or a row of separate caps.

#include "kit/services/shortcuts/key_combo.h"

#include <QWidget>

namespace vantrel {

class KeyboardLayouts;

class KeyCaps : public QWidget {
    Q_OBJECT
public:
    KeyCaps(const KeyCombo& combo, bool isCompact, const KeyboardLayouts* layouts, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    bool isCompact() const { return m_compact; }
    // Drawn dimmed (a paused or turned-off shortcut); 1 is full opacity.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_compact;
    double m_opacity = 1.0;
};

class KeyCapRow : public QWidget {
    Q_OBJECT
public:
    KeyCapRow(const KeyCombo& combo, const KeyboardLayouts* layouts, QWidget* parent = nullptr);
    QStringList labels() const { return m_labels; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize capSize(const QString& label) const;
    QStringList m_labels;
    double m_opacity = 1.0;
};

} // namespace vantrel
