#pragma once

#include "kit/services/shortcuts/key_combo.h"
#include "platform/input/hot_key_service.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class HotKey;
class MainLoop;

// The app's hot-key state, one per process: the id counter, the handler
// installed on the hot-key service, and the registered hot keys by id and
// by label. Main thread only. Outlives every HotKey made with it.
class HotKeyRegistry {
public:
    static constexpr std::uint32_t kSignature = fourCharCode("VNTL");
    static constexpr std::uint32_t kFirstID = 100000;
    // Held down less than this between presses, a press counts as a repeat.
    static constexpr double kRepeatWindow = 0.75;

    HotKeyRegistry(HotKeyService& service, MainLoop& loop);
    ~HotKeyRegistry();
    HotKeyRegistry(const HotKeyRegistry&) = delete;
    HotKeyRegistry& operator=(const HotKeyRegistry&) = delete;

    struct Entry {
        std::uint32_t label;
        KeyCombo combo;
    };
    // Every registered hot key with its combination, by id.
    std::vector<Entry> registered() const;

    HotKey* byID(std::uint32_t id) const;
    HotKey* byLabel(std::uint32_t label) const;
    bool isHandlerInstalled() const { return m_handlerInstalled; }
    std::uint32_t nextID() const { return m_nextID; }

    // Delivers one hot-key event: numbers below 100000 are labels, the rest ids.
    void dispatch(std::uint32_t number, bool pressed);

    HotKeyService& service() { return m_service; }

private:
    friend class HotKey;
    void installHandler();
    std::int32_t handleEvent(const HotKeyEvent& event);

    HotKeyService& m_service;
    MainLoop& m_loop;
    std::uint32_t m_nextID = kFirstID;
    bool m_handlerInstalled = false;
    std::map<std::uint32_t, HotKey*> m_byID;
    std::map<std::uint32_t, HotKey*> m_byLabel;
    std::set<HotKey*> m_all;
    // Work queued on the main loop checks this before touching the registry.
    std::shared_ptr<HotKeyRegistry*> m_alive;
};

// One system-wide hot key with its action. The owner keeps the object; when
// it is destroyed the registration goes with it, so an action never runs
// after its owner is gone.
class HotKey {
public:
    HotKey(HotKeyRegistry& registry, std::uint32_t label);
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // Registers the combination (replacing any earlier registration of this
    // object). False when the system refuses it; lastStatus() tells why.
    bool registerCombo(const KeyCombo& combo, bool ignoresRepeat, std::function<void()> action);
    void unregister();

    std::uint32_t id() const { return m_id; }
    std::uint32_t label() const { return m_label; }
    const std::optional<KeyCombo>& combo() const { return m_combo; }
    std::int32_t lastStatus() const { return m_lastStatus; }
    bool isDown() const { return m_isDown; }
    bool isRegistered() const { return m_ref.has_value(); }

private:
    friend class HotKeyRegistry;
    void deliver(bool pressed);

    HotKeyRegistry* m_registry;
    std::optional<HotKeyRef> m_ref;
    std::uint32_t m_id;
    std::uint32_t m_label;
    std::function<void()> m_action;
    bool m_ignoresRepeat = false;
    bool m_isDown = false;
    double m_lastPress = 0;
    std::int32_t m_lastStatus = 0;
    std::optional<KeyCombo> m_combo;
};

} // namespace vantrel
