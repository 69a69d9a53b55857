#pragma once

// The panel's on/off tiles: which tools get one, and the tile itself.

#include "kit/catalog/tool_id.h"

#include <QString>
#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class ToolReader;

// What one tile shows, read anew on every render.
struct MenuBarTileState {
    ToolID tool = ToolID::keepAwake;
    QString name;
    QString symbol;
    std::uint32_t color = 0;
    bool isOn = false;
    QString summary;
    bool needsAttention = false;

    static MenuBarTileState of(ToolID tool, const ToolReader& directory);
    QString accessibleName() const { return name + QStringLiteral(", ") + summary; }
    QString accessibleHint() const { return isOn ? QStringLiteral("Turns it off") : QStringLiteral("Turns it on"); }
    QString openTitle() const { return QStringLiteral("Open ") + name; }
    bool operator==(const MenuBarTileState&) const = default;
};

class MenuBarTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxTiles = 6;

    // Used while the user has not chosen tiles.
    static const std::vector<ToolID>& defaultTools();
    // The tools that get a tile, in order: the user's list (or the default
    // one when absent), keeping the available tools that have a switch, at
    // most six.
    static std::vector<ToolID> shownTools(const std::optional<std::vector<ToolID>>& chosen,
                                          const ToolReader& directory);

    MenuBarTile(ToolID tool, std::function<void()> openPage, ToolReader& directory, QWidget* parent = nullptr);

    ToolID tool() const { return m_state.tool; }
    const MenuBarTileState& state() const { return m_state; }
    QAbstractButton* switchButton() const { return m_switch; }
    QAbstractButton* openButton() const { return m_open; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarTileState m_state;
    ToolReader& m_directory;
    QAbstractButton* m_switch;
    QAbstractButton* m_open;
};

} // namespace vantrel
