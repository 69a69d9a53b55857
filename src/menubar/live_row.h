#pragma once

// The panel's rows for what is running now: a screen recording, and the
// battery with its top-up.

#include "menubar/menu_bar_sources.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace vantrel {

struct AppSettings;
class ToolReader;
class TextLabel;
class SymbolView;

// Minutes and two-digit seconds below an hour ("0:59"), else hours, minutes
// and seconds ("1:02:05"); fractions dropped, negative values shown as zero.
QString clockDurationText(double seconds);

struct LiveRowState {
    enum class Kind : std::uint8_t { recording, battery };
    enum class Action : std::uint8_t { pause, resume, stop, topUp, cancelTopUp };

    Kind kind = Kind::recording;
    QString symbol;
    bool dangerTint = false; // brand danger, else the secondary style
    QString text;
    std::vector<Action> actions;

    static QString title(Action action);
    bool operator==(const LiveRowState&) const = default;
};

// The rows to show, recording first.
std::vector<LiveRowState> liveRows(const ToolReader& directory, const AppSettings& settings,
                                   const MenuBarSources& sources);

// One row: symbol, one line of text, and its buttons at the end.
class LiveRow : public QWidget {
    Q_OBJECT
public:
    LiveRow(const LiveRowState& state, std::function<void(LiveRowState::Action)> act, QWidget* parent = nullptr);
    const LiveRowState& state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveRowState m_state;
};

} // namespace vantrel
