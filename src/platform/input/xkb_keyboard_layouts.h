#pragma once

#include "platform/input/keyboard_layouts.h"

#include <map>
#include <mutex>

struct xkb_context;
struct xkb_keymap;
struct xkb_compose_table;

namespace vantrel {

class MainLoop;
class X11Connection;

// The real keyboard's layouts through xkbcommon: each layout (XKB group) of
// the core keyboard is one input source, named by the layout's own name;
// switching sources locks another group, and the keymap and group changes
// the server reports reach the observers. Translation is thread-safe: taps
// translate keys on their own threads.
class XkbKeyboardLayouts final : public KeyboardLayouts {
public:
    XkbKeyboardLayouts(X11Connection& connection, MainLoop& loop);
    ~XkbKeyboardLayouts() override;
    XkbKeyboardLayouts(const XkbKeyboardLayouts&) = delete;
    XkbKeyboardLayouts& operator=(const XkbKeyboardLayouts&) = delete;

    QString currentInputSourceID() const override;
    QStringList inputSourceIDs() const override;
    bool selectInputSource(const QString& id) override;
    std::optional<QString> translate(std::uint16_t keyCode, KeyAction action, std::uint32_t modifierState,
                                     std::uint32_t& deadKeyState) const override;
    int addInputSourceObserver(std::function<void()> observer) override;
    void removeInputSourceObserver(int token) override;

private:
    void reload();
    void onEvent(const void* event);
    void notify();

    X11Connection& m_connection;
    MainLoop& m_loop;
    int m_handlerToken = 0;
    std::int32_t m_device = -1;
    mutable std::mutex m_mutex;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_compose_table* m_compose = nullptr;
    std::uint32_t m_group = 0;
    std::map<std::uint16_t, std::uint32_t> m_keyCodes; // Mac key code -> the server's
    int m_nextToken = 1;
    std::map<int, std::function<void()>> m_observers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
