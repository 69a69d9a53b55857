#include "tools/auto_quit/core/activity_signals.h"

#include "platform/permissions/system_permissions.h"
#include "platform/power/power_sources.h"
#include "platform/process/process_table.h"
#include "platform/windows/accessibility_tree.h"

#include <algorithm>

namespace vantrel::ActivitySignals {

namespace {

constexpr float kWindowListTimeout = 1.5f;
constexpr int kMostParents = 8;

template <class T>
void addOnce(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

} // namespace

const std::vector<QString>& displayAssertionTypes() {
    static const std::vector<QString> types{QStringLiteral("PreventUserIdleDisplaySleep"), QStringLiteral("NoDisplaySleepAssertion")};
    return types;
}

const std::vector<QString>& awakeAssertionTypes() {
    static const std::vector<QString> types{QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventSystemSleep"),
                                            QStringLiteral("NoIdleSleepAssertion"),       QStringLiteral("DenySystemSleep"),
                                            QStringLiteral("BackgroundTask"),             QStringLiteral("PreventDiskIdle")};
    return types;
}

bool belongsTo(const Sources& sources, std::int32_t pid, std::int32_t app) {
    if (pid == app) return true;
    if (!sources.processes) return false;
    if (sources.processes->hasResponsibilityLookup()) {
        const std::int32_t responsible = sources.processes->responsibleProcessId(pid);
        if (responsible > 0 && responsible == app) return true;
    }
    std::int32_t current = pid;
    for (int i = 0; i < kMostParents; ++i) {
        const auto parent = sources.processes->parentProcessId(current);
        if (!parent || *parent < 2) return false;
        if (*parent == app) return true;
        current = *parent;
    }
    return false;
}

std::variant<AudioUse, Unknown> audio(const Sources& sources, std::int32_t pid) {
    if (!sources.audio) return Unknown::audioUnavailable;
    if (!sources.audio->supported()) return Unknown::audioNeedsNewerMacOS;
    const auto objects = sources.audio->processObjects();
    if (!objects) return Unknown::audioUnavailable;
    AudioUse use;
    for (const AudioProcessObject& object : *objects) {
        if (!object.pid || !belongsTo(sources, *object.pid, pid)) continue;
        if (object.runningOutput.value_or(false)) use.playing = true;
        if (object.runningInput.value_or(false)) use.recording = true;
    }
    return use;
}

std::variant<std::vector<Busy>, Unknown> assertions(const Sources& sources, std::int32_t pid) {
    if (!sources.power) return Unknown::assertionsUnavailable;
    const auto records = sources.power->assertionsByProcess();
    if (!records) return Unknown::assertionsUnavailable;
    std::vector<Busy> kinds;
    const auto& display = displayAssertionTypes();
    const auto& awake = awakeAssertionTypes();
    for (const PowerAssertionRecord& record : *records) {
        const std::int32_t owner = record.onBehalfOf.value_or(record.pid);
        if (record.type.isEmpty() || !belongsTo(sources, owner, pid)) continue;
        if (std::find(display.begin(), display.end(), record.type) != display.end()) addOnce(kinds, Busy::keepingDisplayAwake);
        else if (std::find(awake.begin(), awake.end(), record.type) != awake.end()) addOnce(kinds, Busy::keepingAwake);
    }
    return kinds;
}

std::variant<bool, Unknown> unsavedChanges(const Sources& sources, std::int32_t pid) {
    if (!sources.permissions || !sources.permissions->isAccessibilityTrusted()) return Unknown::needsAccessibility;
    if (!sources.accessibility) return Unknown::unsavedNotReported;
    AXUIElement app = AXUIElement::application(pid);
    app.setMessagingTimeout(kWindowListTimeout);
    const auto windows = sources.accessibility->copyAttributeValue(app, QStringLiteral("AXWindows"));
    if (!windows) return windows.error() == AXError::cannotComplete ? Unknown::notResponding : Unknown::unsavedNotReported;
    const auto* list = windows.value().get<AXAttributeValue::Array>();
    if (!list) return Unknown::unsavedNotReported;
    for (const auto& entry : *list)
        if (!entry.get<AXUIElement>()) return Unknown::unsavedNotReported;
    if (list->empty()) return false;
    bool reported = false;
    for (const auto& entry : *list) {
        const auto button = sources.accessibility->copyAttributeValue(*entry.get<AXUIElement>(), QStringLiteral("AXCloseButton"));
        if (!button || !button.value().get<AXUIElement>()) continue;
        const auto edited = sources.accessibility->copyAttributeValue(*button.value().get<AXUIElement>(), QStringLiteral("AXEdited"));
        if (!edited) {
            if (edited.error() == AXError::cannotComplete) return Unknown::notResponding;
            continue;
        }
        const bool* flag = edited.value().get<bool>();
        if (!flag) continue;
        if (*flag) return true;
        reported = true;
    }
    if (reported) return false;
    return Unknown::unsavedNotReported;
}

Report report(const Sources& sources, std::int32_t pid, const Protections& checking) {
    Report r;
    if (checking.playingAudio || checking.usingMicrophone) {
        const auto result = audio(sources, pid);
        if (const auto* unknown = std::get_if<Unknown>(&result)) {
            r.unknown.push_back(*unknown);
        } else {
            const auto& use = std::get<AudioUse>(result);
            if (checking.playingAudio && use.playing) r.busy.push_back(Busy::playingAudio);
            if (checking.usingMicrophone && use.recording) r.busy.push_back(Busy::usingMicrophone);
        }
    }
    if (checking.keepingAwake) {
        const auto result = assertions(sources, pid);
        if (std::holds_alternative<Unknown>(result)) r.unknown.push_back(Unknown::assertionsUnavailable);
        else
            for (Busy kind : std::get<std::vector<Busy>>(result)) addOnce(r.busy, kind);
    }
    if (checking.unsavedChanges) {
        const auto result = unsavedChanges(sources, pid);
        if (const auto* unknown = std::get_if<Unknown>(&result)) r.unknown.push_back(*unknown);
        else if (std::get<bool>(result)) addOnce(r.busy, Busy::unsavedChanges);
    }
    return r;
}

QString busyReasonText(Busy busy) {
    switch (busy) {
    case Busy::playingAudio: return QStringLiteral("Playing audio");
    case Busy::usingMicrophone: return QStringLiteral("Using the microphone");
    case Busy::keepingAwake: return QStringLiteral("Keeping the Mac awake (a download, render or other job)");
    case Busy::keepingDisplayAwake: return QStringLiteral("Keeping the display awake (video, a call or a presentation)");
    case Busy::unsavedChanges: return QStringLiteral("Has unsaved changes");
    }
    return {};
}

QString unknownReasonText(Unknown unknown) {
    switch (unknown) {
    case Unknown::audioNeedsNewerMacOS: return QStringLiteral("Checking for audio needs macOS 14.4 or later");
    case Unknown::audioUnavailable: return QStringLiteral("macOS didn't say which apps are playing audio");
    case Unknown::assertionsUnavailable: return QStringLiteral("macOS didn't say which apps are keeping the Mac awake");
    case Unknown::needsAccessibility: return QStringLiteral("Checking for unsaved changes needs Accessibility");
    case Unknown::unsavedNotReported: return QStringLiteral("This app doesn't report unsaved changes");
    case Unknown::notResponding: return QStringLiteral("The app isn't responding, so unsaved changes couldn't be checked");
    }
    return {};
}

QString busyLabel(const QString& reason) {
    static const std::pair<Busy, const char*> labels[] = {
        {Busy::playingAudio, "Playing audio"},
        {Busy::usingMicrophone, "Using the microphone"},
        {Busy::keepingAwake, "Busy in the background"},
        {Busy::keepingDisplayAwake, "Keeping the display on"},
        {Busy::unsavedChanges, "Unsaved changes"},
    };
    for (const auto& [kind, label] : labels)
        if (busyReasonText(kind) == reason) return QString::fromUtf8(label);
    return reason;
}

} // namespace vantrel::ActivitySignals
