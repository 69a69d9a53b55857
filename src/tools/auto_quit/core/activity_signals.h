#pragma once

// Whether an app is still doing something the user would miss: sound, the
// microphone, keeping the Mac or its display awake, unsaved documents. Each
// check that cannot tell says why. Blocking; callers keep it off the main thread.

#include "tools/auto_quit/core/auto_quit_settings.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vantrel {

class AccessibilityTree;
class AudioProcessObjects;
class PowerSources;
class ProcessTable;
class SystemPermissions;

namespace ActivitySignals {

enum class Busy { playingAudio, usingMicrophone, keepingAwake, keepingDisplayAwake, unsavedChanges };
enum class Unknown { audioNeedsNewerMacOS, audioUnavailable, assertionsUnavailable, needsAccessibility, unsavedNotReported, notResponding };

struct Report {
    std::vector<Busy> busy;
    std::vector<Unknown> unknown;
    bool operator==(const Report&) const = default;
};

// The system sources the checks read; a missing one reads as unavailable.
struct Sources {
    const AudioProcessObjects* audio = nullptr;
    const PowerSources* power = nullptr;
    const ProcessTable* processes = nullptr;
    const AccessibilityTree* accessibility = nullptr;
    const SystemPermissions* permissions = nullptr;
};

struct AudioUse {
    bool playing = false;
    bool recording = false;
};

const std::vector<QString>& displayAssertionTypes();
const std::vector<QString>& awakeAssertionTypes();

// Whether process `pid` counts for the app whose main process is `app`.
bool belongsTo(const Sources& sources, std::int32_t pid, std::int32_t app);

std::variant<AudioUse, Unknown> audio(const Sources& sources, std::int32_t pid);
std::variant<std::vector<Busy>, Unknown> assertions(const Sources& sources, std::int32_t pid);
std::variant<bool, Unknown> unsavedChanges(const Sources& sources, std::int32_t pid);

Report report(const Sources& sources, std::int32_t pid, const Protections& checking);

QString busyReasonText(Busy busy);
QString unknownReasonText(Unknown unknown);
QString busyLabel(const QString& reason);

} // namespace ActivitySignals
} // namespace vantrel
