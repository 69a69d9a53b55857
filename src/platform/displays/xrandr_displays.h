#pragma once

#include "platform/displays/display_server.h"

#include <QPoint>
#include <QString>
#include <map>

namespace vantrel {

class MainLoop;
class X11Connection;

// The monitors of an X11 desktop through XRandR, with the usable area the
// window manager leaves (its work area, which panels' reserved struts cut).
// Global coordinates are the root window's, moved so the primary monitor's
// top-left corner is the origin.
class XRandrDisplays final : public DisplayServer {
public:
    XRandrDisplays(X11Connection& connection, MainLoop& loop);
    ~XRandrDisplays() override;
    XRandrDisplays(const XRandrDisplays&) = delete;
    XRandrDisplays& operator=(const XRandrDisplays&) = delete;

    std::vector<DisplayInfo> displays() const override;
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    std::optional<QUuid> displayUUID(std::uint32_t displayId) const override;
    DisplayObserverId addObserver(std::function<void(const DisplayEvent&)> observer) override;
    void removeObserver(DisplayObserverId id) override;

    // The band a panel window of this app keeps free along one edge of the
    // monitor it sits on: the window manager keeps other windows out of it.
    // Thickness 0 gives the band back.
    enum class Edge { left, right, top, bottom };
    void reserve(std::uint32_t panelWindow, Edge edge, int thickness);

private:
    std::vector<DisplayInfo> read() const;
    void onEvent(const void* event);
    void refresh();

    X11Connection& m_connection;
    MainLoop& m_loop;
    int m_handlerToken = 0;
    std::vector<DisplayInfo> m_last;
    QPoint m_lastOrigin;
    std::map<DisplayObserverId, std::function<void(const DisplayEvent&)>> m_observers;
    DisplayObserverId m_nextObserver = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
