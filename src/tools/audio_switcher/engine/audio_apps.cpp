#include "tools/audio_switcher/engine/audio_apps.h"

#include "platform/process/responsible_process.h"
#include "tools/audio_switcher/engine/core_audio_hardware.h"

#include <QFileInfo>

namespace vantrel {

std::vector<AudioProcessInfo> AudioProcessInfo::list(AudioHardware& hardware) {
    CoreAudioHardware hw(hardware);
    std::vector<AudioProcessInfo> out;
    for (AudioObjectID object : hw.audioObjectIDs(audio::systemObject, audio::processObjectList)) {
        auto pid = hw.uint32Property(object, {audio::processPID, audio::scopeGlobal, audio::elementMain});
        if (!pid || std::int32_t(*pid) <= 0) continue;
        AudioProcessInfo info;
        info.objectID = object;
        info.pid = std::int32_t(*pid);
        QString bundle;
        if (hardware.stringProperty(object, {audio::processBundleID, audio::scopeGlobal, audio::elementMain}, bundle) ==
                audio::noError &&
            !bundle.isEmpty())
            info.bundleID = bundle;
        info.isOutput = hw.uint32Property(object, {audio::processIsRunningOutput, audio::scopeGlobal, audio::elementMain}).value_or(0) != 0;
        info.isInput = hw.uint32Property(object, {audio::processIsRunningInput, audio::scopeGlobal, audio::elementMain}).value_or(0) != 0;
        out.push_back(std::move(info));
    }
    return out;
}

AudioOwnerSources AudioOwnerSources::of(const Workspace* workspace, const ResponsibleProcess* responsible) {
    AudioOwnerSources s;
    if (responsible) {
        s.responsiblePID = [responsible](std::int32_t pid) -> std::optional<std::int32_t> {
            auto r = responsible->responsiblePID(pid);
            return r ? std::optional<std::int32_t>(std::int32_t(*r)) : std::nullopt;
        };
        s.executablePath = [responsible](std::int32_t pid) { return responsible->executablePath(pid); };
    }
    if (workspace) s.runningApp = [workspace](std::int32_t pid) { return workspace->workspaceApp(pid); };
    return s;
}

std::optional<AudioProcessOwner> AudioProcessOwner::resolve(std::int32_t pid, const std::optional<QString>& bundleID,
                                                            const AudioOwnerSources& sources) {
    std::int32_t responsible = pid;
    if (sources.responsiblePID)
        if (auto r = sources.responsiblePID(pid); r && *r >= 1) responsible = *r;
    if (sources.runningApp) {
        for (std::int32_t candidate : {responsible, pid}) {
            auto app = sources.runningApp(candidate);
            if (!app || app->bundleIdentifier.isEmpty()) continue;
            if (app->activationPolicy == ActivationPolicy::prohibited && responsible != pid) continue;
            AudioProcessOwner owner;
            owner.key = app->bundleIdentifier;
            owner.name = app->name.isEmpty() ? app->bundleIdentifier : app->name;
            owner.bundleID = app->bundleIdentifier;
            if (!app->bundlePath.isEmpty()) owner.path = app->bundlePath;
            return owner;
        }
    }
    if (bundleID) {
        const QStringList parts = bundleID->split(QLatin1Char('.'), Qt::SkipEmptyParts);
        return AudioProcessOwner{*bundleID, parts.isEmpty() ? *bundleID : parts.back(), bundleID, std::nullopt};
    }
    if (sources.executablePath) {
        auto path = sources.executablePath(responsible);
        if (!path) path = sources.executablePath(pid);
        if (path) return AudioProcessOwner{*path, QFileInfo(*path).fileName(), std::nullopt, *path};
    }
    return std::nullopt;
}

std::vector<AudioApp> AudioOwnerResolver::apps(const std::vector<AudioProcessInfo>& processes, std::int32_t excludingPID) {
    std::map<QString, AudioApp> byKey;
    std::vector<QString> order;
    for (const auto& info : processes) {
        if (info.pid == excludingPID) continue;
        auto cached = m_cache.find(info.pid);
        if (cached == m_cache.end()) {
            auto owner = AudioProcessOwner::resolve(info.pid, info.bundleID, m_sources);
            if (!owner) continue;
            cached = m_cache.emplace(info.pid, *owner).first;
        }
        const AudioProcessOwner& owner = cached->second;
        auto [it, added] = byKey.try_emplace(owner.key);
        AudioApp& app = it->second;
        if (added) {
            app.id = owner.key;
            app.name = owner.name;
            app.bundleID = owner.bundleID;
            app.path = owner.path;
            order.push_back(owner.key);
        }
        app.pids.push_back(info.pid);
        app.processObjects.push_back(info.objectID);
        if (info.bundleID && std::find(app.bundleIDs.begin(), app.bundleIDs.end(), *info.bundleID) == app.bundleIDs.end())
            app.bundleIDs.push_back(*info.bundleID);
        app.isPlaying = app.isPlaying || info.isOutput;
        app.isUsingMicrophone = app.isUsingMicrophone || info.isInput;
    }
    std::vector<AudioApp> out;
    out.reserve(order.size());
    for (const auto& key : order) out.push_back(std::move(byKey[key]));
    return out;
}

} // namespace vantrel
