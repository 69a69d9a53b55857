#pragma once

// The clipboard tool's entries in the app's menu, the four pause choices and
// the clear confirmation.

#include "model/seam/menu_entry.h"

#include <vector>

namespace vantrel {

class Alerts;
class ClipboardHistoryStore;
struct AlertRequest;

// "For 15 Minutes", "For 1 Hour", "Until Tomorrow", "Until I Resume".
std::vector<MenuEntry> pauseMenuItems(ClipboardHistoryStore& store);
// Empty while the tool is off; else the picker, pause or resume, and clear.
std::vector<MenuEntry> clipboardHistoryMenuItems(ClipboardHistoryStore& store, Alerts* alerts);
// Paused: `pausedUntil` strictly later than now.
bool isPaused(const ClipboardHistoryStore& store);

AlertRequest clearConfirmation(const ClipboardHistoryStore& store);
// Asks first; a confirmed clear keeps pinned clips.
void confirmClear(ClipboardHistoryStore& store, Alerts& alerts);

} // namespace vantrel
