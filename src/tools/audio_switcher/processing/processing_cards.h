#pragma once

// The pieces of the Sound Processing section: a card with a switch for one
// kind of processing, a secondary note, and a static before-and-after picture
// of what the processing does to a sound.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include "kit/ui/look.h"
#include "kit/ui/widgets.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace vantrel {

class ToggleSwitch;

enum class ProcessingPictureKind : std::uint8_t { nightMode, loudness, ducking };

// The tool's colour, behind the cards' icons.
const DynamicColor& audioControlColor();

// The 48 sample levels every picture starts from (0.08 … 1), made once.
const std::vector<double>& processingBarLevels();
// The level at `index` of `count` after the kind's processing.
double processingAfterLevel(ProcessingPictureKind kind, double level, int index, int count);
std::vector<double> processingAfterLevels(ProcessingPictureKind kind);
// Where each bar goes in a canvas of `size`: centred, at least 1 wide and 2 high.
std::vector<QRectF> processingBarRects(const std::vector<double>& levels, const QSizeF& size);

// One row of bars, drawn straight from the levels.
class ProcessingBars : public QWidget {
    Q_OBJECT
public:
    ProcessingBars(std::vector<double> levels, QWidget* parent = nullptr);
    void setColor(const DynamicColor& color, double opacity);
    QColor currentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_levels;
    DynamicColor m_color;
    double m_opacity = 1;
    QPixmap m_cache;
    QColor m_cacheColor;
};

class ProcessingPicture : public QWidget {
    Q_OBJECT
public:
    ProcessingPicture(ProcessingPictureKind kind, bool isOn, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    ProcessingBars* afterBars() const { return m_after; }

private:
    bool m_on;
    ProcessingBars* m_after;
};

// A one-paragraph note in a card.
TextLabel* makeProcessingNote(const QString& text, QWidget* parent = nullptr);

// The sentence a card's problem row shows.
QString processingProblemMessage();

// The cards' frame: padded 14, the kit's card surface behind.
class ProcessingCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit ProcessingCardFrame(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

class ProcessingCard : public ProcessingCardFrame {
    Q_OBJECT
public:
    ProcessingCard(AudioSwitcherStore& store, const QString& title, const QString& symbol, const QString& detail,
                   ProcessingPictureKind picture, Binding<bool> isOn, QWidget* extra = nullptr, QWidget* parent = nullptr);
    // Re-reads the switch and shows `problem` (the caller decides when there is one).
    void refresh(const std::optional<AppAudioProblem>& problem);
    ToggleSwitch* onSwitch() const { return m_switch; }
    ProcessingPicture* picture() const { return m_picture; }
    QWidget* problemRow() const { return m_problemRow; }
    TextLabel* titleLabel() const { return m_title; }

private:
    QPointer<AudioSwitcherStore> m_store;
    TextLabel* m_title;
    ToggleSwitch* m_switch;
    QVBoxLayout* m_problemSlot;
    QWidget* m_problemRow = nullptr;
    std::optional<AppAudioProblem> m_problem;
    ProcessingPicture* m_picture;
};

// Two views side by side, each taking half, from `minimum` points of width; else stacked.
class ProcessingColumns : public QWidget {
    Q_OBJECT
public:
    ProcessingColumns(int minimum, QWidget* leading, QWidget* trailing, QWidget* parent = nullptr);
    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    int m_minimum;
    QWidget* m_leading;
    QWidget* m_trailing;
    QBoxLayout* m_layout;
    bool m_sideBySide = true;
};

} // namespace vantrel
