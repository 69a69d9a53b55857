#pragma once

#include "platform/displays/display_server.h"

#include <nlohmann/json_fwd.hpp>
#include <map>
#include <memory>

namespace vantrel {

class MainLoop;

// The simulated Mac's displays. Scenario section "displays": a list of
// { "id", "uuid", "bounds": [x, y, w, h], "visible": [x, y, w, h], "scale",
//   "notch": [x, y, w, h], "main": bool, "noScreenNumber": bool }
// in arrangement order (the first is primary), all in global coordinates.
class SimDisplays final : public DisplayServer {
public:
    explicit SimDisplays(MainLoop& loop);
    SimDisplays(MainLoop& loop, const nlohmann::json& scenario);

    std::vector<DisplayInfo> displays() const override { return m_displays; }
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    std::optional<QUuid> displayUUID(std::uint32_t displayId) const override;
    DisplayObserverId addObserver(std::function<void(const DisplayEvent&)> observer) override;
    void removeObserver(DisplayObserverId id) override;

    // Scripting. Each change is announced to observers through the main loop.
    void connect(DisplayInfo display);
    void disconnect(std::uint32_t displayId);
    void reconfigure(DisplayInfo display); // same id, new bounds, scale or visible area
    void setKeyDisplay(std::optional<std::uint32_t> displayId) { m_keyDisplay = displayId; }

    // A plain display: visible area is the bounds less a 25-point menu bar.
    static DisplayInfo makeDisplay(std::uint32_t id, QRectF bounds, std::optional<QUuid> uuid = std::nullopt);

private:
    Screen toScreen(const DisplayInfo& d, double primaryHeight) const;
    void announce(const DisplayEvent& event);

    MainLoop& m_loop;
    std::vector<DisplayInfo> m_displays;
    std::optional<std::uint32_t> m_keyDisplay;
    std::map<DisplayObserverId, std::function<void(const DisplayEvent&)>> m_observers;
    DisplayObserverId m_nextObserver = 1;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
