#pragma once

// The dial on the machine: the platform's pointer monitor and screens, and
// the dial's own floating panel hosting the dial view.

#include "tools/audio_switcher/dial/volume_dial_controller.h"
#include "tools/audio_switcher/store/audio_control_store.h"

#include <QPointer>
#include <map>
#include <memory>

namespace vantrel {

class FloatingPanel;
class PanelFader;
class VolumeDialView;
struct Platform;

class QtVolumeDialHost final : public VolumeDialHost {
public:
    QtVolumeDialHost(Platform& platform, MainLoop& loop);
    ~QtVolumeDialHost() override;

    // The store the dial view reads (the controller's).
    void setStore(AudioSwitcherStore* store) { m_store = store; }

    std::optional<Token> addPointerMonitor(bool global, std::function<void()> moved) override;
    std::optional<Token> addScrollMonitor(std::function<bool(const DialScroll&)> handler) override;
    void removeMonitor(Token token) override;
    QPointF pointerLocation() const override;
    std::vector<DialScreen> screens() const override;
    bool reduceMotion() const override;
    void showPanel(const QRectF& frame, DialCorner corner, double fade) override;
    void hidePanel() override;
    bool isPanelVisible() const override;
    QRectF panelFrame() const override { return m_frame; }

    FloatingPanel* panel() const { return m_panel; }
    VolumeDialView* view() const;

private:
    class Filter;
    bool scrolled(QObject* target, QEvent* event);

    Platform& m_platform;
    MainLoop& m_loop;
    QPointer<AudioSwitcherStore> m_store;
    Token m_next = 1;
    std::map<Token, std::uint64_t> m_global;
    std::map<Token, std::function<void()>> m_local;
    std::optional<Token> m_scrollToken;
    std::function<bool(const DialScroll&)> m_scroll;
    std::unique_ptr<Filter> m_filter;
    FloatingPanel* m_panel = nullptr;
    std::unique_ptr<PanelFader> m_fader;
    QRectF m_frame;
};

// The store's dial: the controller over the machine's host.
std::unique_ptr<AudioDialControl> makeAudioDialControl(Platform& platform, MainLoop& loop);

} // namespace vantrel
