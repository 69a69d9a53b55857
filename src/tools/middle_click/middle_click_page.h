#pragma once

#include "model/seam/menu_entry.h"
#include "platform/input/platform_event.h"

#include <QWidget>

namespace vantrel {

class MiddleClickStore;
struct ViewEnvironment;

std::vector<MenuEntry> middleClickPauseItems(MiddleClickStore& store);
std::vector<MenuEntry> middleClickMenuItems(MiddleClickStore& store);

// What the test area reports of one mouse event.
struct TestPadEvent {
    enum class Kind { middleDown, middleUp, other, left, right };
    Kind kind = Kind::left;
    bool fromVantrel = false;
    int button = 0;
    bool operator==(const TestPadEvent&) const = default;
    static std::optional<TestPadEvent> from(const PlatformEvent& event);
};

// The test card's counters and message.
struct TestCardState {
    int middleClicks = 0;
    int releases = 0;
    std::optional<QString> message;
    bool received = false;
    // `pressGesture`: the chosen gesture is the press.
    void handle(const TestPadEvent& event, bool pressGesture);
    void clear() { *this = {}; }
    QString countText() const;
};

QString fingerText(int fingers);

// The page: empty states, the permission step or the tool page.
QWidget* makeMiddleClickPage(MiddleClickStore& store, const ViewEnvironment& environment);

} // namespace vantrel
