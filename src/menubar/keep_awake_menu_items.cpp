#include "menubar/keep_awake_menu_items.h"

#include <algorithm>

namespace vantrel {

namespace {

template <class F, class... A>
void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

bool holds(const KeepAwakeMenuInput& in, KeepAwakeMenuInput::Hold hold) {
    return std::find(in.activeHolds.begin(), in.activeHolds.end(), hold) != in.activeHolds.end();
}

} // namespace

std::vector<MenuEntry> keepAwakeItems(const KeepAwakeMenuInput& in) {
    using Hold = KeepAwakeMenuInput::Hold;
    std::vector<MenuEntry> items;

    if (in.isOn) {
        items.push_back(MenuEntry::button(QStringLiteral("Turn Off Keep Awake"), [f = in.turnOff] { call(f); }, in.shortcut));
    } else {
        items.push_back(MenuEntry::toggleItem(
            QStringLiteral("Keep Awake"), false,
            [start = in.startManual, off = in.turnOff, minutes = in.defaultMinutes](bool on) {
                if (on) call(start, minutes);
                else call(off);
            },
            in.shortcut));
    }
    if (in.holdSummary) items.push_back(MenuEntry::textLine(*in.holdSummary));
    if (in.pendingSleep)
        items.push_back(MenuEntry::button(QStringLiteral("Cancel Sleep"), [f = in.cancelPendingSleep] { call(f); }));

    const bool severalHolds = in.activeHolds.size() >= 2;
    if (severalHolds) {
        if (holds(in, Hold::manual))
            items.push_back(MenuEntry::button(QStringLiteral("Stop Manual Session"), [f = in.stopManualSession] { call(f); }));
        if (holds(in, Hold::ai))
            items.push_back(MenuEntry::button(QStringLiteral("Stop Monitoring AI Sessions"), [f = in.stopAIWatching] { call(f); }));
        if (holds(in, Hold::apps))
            items.push_back(MenuEntry::button(QStringLiteral("Pause App Rules"), [f = in.dismissApps] { call(f); }));
    }

    std::vector<MenuEntry> durations;
    for (std::optional<int> minutes : keepAwakeDurations())
        durations.push_back(MenuEntry::button(keepAwakeDurationTitle(minutes), [f = in.startManual, minutes] { call(f, minutes); }));
    items.push_back(MenuEntry::submenu(QStringLiteral("Keep Awake For"), std::move(durations)));

    if (!in.aiSessions.empty()) {
        std::vector<MenuEntry> sessions;
        for (const auto& session : in.aiSessions) {
            QString title = session.title();
            if (session.isWorking().value_or(false)) title += QStringLiteral(" \u00B7 working");
            const bool watched = in.isWatching && in.isWatching(session.id());
            MenuEntry toggle =
                MenuEntry::toggleItem(title, watched, [watch = in.watch, stop = in.stopWatching, session](bool on) {
                    if (on) call(watch, session);
                    else call(stop, session.id());
                });
            toggle.id = session.id();
            sessions.push_back(std::move(toggle));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Keep Awake While AI Works"), std::move(sessions)));
    }

    if (!severalHolds && in.aiWatches > 0)
        items.push_back(MenuEntry::button(in.aiWatches == 1 ? QStringLiteral("Stop Monitoring AI Session")
                                                            : QStringLiteral("Stop Monitoring AI Sessions"),
                                          [f = in.stopAIWatching] { call(f); }));
    return items;
}

} // namespace vantrel
