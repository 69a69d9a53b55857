#include "tools/audio_switcher/engine/app_audio_engine.h"

#include "tools/audio_switcher/engine/audio_apps.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

std::optional<AppTapPlan::Decision> AppTapPlan::decide(const Inputs& in) {
    if (!in.defaultOutput) return std::nullopt;
    const QString& defaultOutput = *in.defaultOutput;
    if (in.options.allMuted || (in.settings && in.settings->isMuted)) {
        AppDSPParameters silent;
        silent.gain = 0;
        return Decision{AppTapSession::Mode::mute, defaultOutput, silent};
    }
    if (!in.isPlaying) return std::nullopt;
    AppDSPParameters p;
    p.rampSeconds = in.options.ducksDuringCalls || in.isDucked ? 0.3 : 0.01;
    QString output = defaultOutput;
    if (in.settings) {
        const AppAudioSettings& s = *in.settings;
        p.gain = in.isDucked ? s.volume * in.options.duckLevel : s.volume;
        p.balance = s.balance;
        p.channels = s.channels;
        if (s.eq.isOn && std::any_of(s.eq.gains.begin(), s.eq.gains.end(), [](float g) { return std::fabs(g) > 0.05f; }))
            p.eqGains = s.eq.gains;
        if (s.outputUID && in.connectedOutputs.count(*s.outputUID)) output = *s.outputUID;
    } else {
        p.gain = in.isDucked ? in.options.duckLevel : 1.0f;
    }
    p.nightMode = in.options.nightMode;
    p.loudnessMatch = in.options.loudnessMatch;
    if (output == defaultOutput && p.isNeutral()) {
        if (in.keepsTap) return Decision{AppTapSession::Mode::process, defaultOutput, p};
        if (in.metersVisible && in.options.showsMeters) return Decision{AppTapSession::Mode::meter, defaultOutput, p};
        return std::nullopt;
    }
    return Decision{AppTapSession::Mode::process, output, p};
}

AppAudioEngine::AppAudioEngine(AudioHardware& hardware, SerialQueue& queue, std::int32_t ownPID)
    : m_hw(hardware), m_queue(queue), m_ownPID(ownPID) {}

AppAudioEngine::~AppAudioEngine() {
    m_alive->store(false);
    m_queue.sync([this] { stopAll(); });
}

void AppAudioEngine::apply(std::vector<Wanted> wanted) {
    m_queue.async([this, alive = m_alive, wanted = std::move(wanted)] {
        if (alive->load()) applyNow(wanted);
    });
}

void AppAudioEngine::rebuild(std::vector<Wanted> wanted) {
    m_queue.async([this, alive = m_alive, wanted = std::move(wanted)] {
        if (!alive->load()) return;
        for (auto& [id, s] : m_sessions) s->stop();
        m_sessions.clear();
        applyNow(wanted);
    });
}

void AppAudioEngine::stopAll() {
    for (const auto& [id, app] : m_streamApps) releaseStreams(app.processes, app.moved);
    m_streamApps.clear();
    for (auto& [id, s] : m_sessions) s->stop();
    m_sessions.clear();
    std::lock_guard lock(m_metersLock);
    m_meters.clear();
}

std::optional<float> AppAudioEngine::meterLevel(const QString& appID) const {
    std::shared_ptr<AppDSP> dsp;
    {
        std::lock_guard lock(m_metersLock);
        auto it = m_meters.find(appID);
        if (it == m_meters.end()) return std::nullopt;
        dsp = it->second;
    }
    return dsp->peak();
}

const AppTapSession* AppAudioEngine::session(const QString& appID) const {
    auto it = m_sessions.find(appID);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

void AppAudioEngine::releaseStreams(const std::vector<AudioObjectID>& processes, bool moved) {
    const auto defaultOutput = moved ? defaultOutputUID(m_hw) : std::nullopt;
    for (AudioObjectID p : processes) {
        m_hw.setProcessStreamVolume(p, 1.0f, 1.0f);
        m_hw.setProcessStreamMute(p, false);
        if (defaultOutput) m_hw.moveProcessStream(p, *defaultOutput);
    }
}

void AppAudioEngine::applyToStreams(const std::vector<Wanted>& wanted) {
    std::map<QString, StreamApp> next;
    const auto defaultOutput = defaultOutputUID(m_hw);
    for (const auto& w : wanted) {
        if (w.isGlobal) continue; // a correction needs a tap of everything
        const auto& d = w.decision;
        StreamApp app{w.processObjects, false};
        auto previous = m_streamApps.find(w.appID);
        const bool wasMoved = previous != m_streamApps.end() && previous->second.moved;
        for (AudioObjectID p : w.processObjects) {
            if (d.mode == AppTapSession::Mode::mute) {
                m_hw.setProcessStreamMute(p, true);
                continue;
            }
            m_hw.setProcessStreamMute(p, false);
            const float b = d.mode == AppTapSession::Mode::process ? d.parameters.balance : 0.0f;
            const float gain = d.mode == AppTapSession::Mode::process ? d.parameters.gain : 1.0f;
            m_hw.setProcessStreamVolume(p, gain * (b > 0 ? 1 - b : 1.0f), gain * (b < 0 ? 1 + b : 1.0f));
        }
        if (d.mode == AppTapSession::Mode::process && defaultOutput && d.outputUID != *defaultOutput) {
            for (AudioObjectID p : w.processObjects) m_hw.moveProcessStream(p, d.outputUID);
            app.moved = true;
        } else if (wasMoved && defaultOutput) {
            for (AudioObjectID p : w.processObjects) m_hw.moveProcessStream(p, *defaultOutput);
        }
        next[w.appID] = std::move(app);
    }
    for (const auto& [id, app] : m_streamApps)
        if (!next.count(id)) releaseStreams(app.processes, app.moved);
    m_streamApps = std::move(next);
}

void AppAudioEngine::applyNow(const std::vector<Wanted>& wanted) {
    if (!m_hw.supportsProcessTaps() && m_hw.controlsProcessStreams()) {
        applyToStreams(wanted);
        return;
    }
    std::set<QString> ids;
    for (const auto& w : wanted) ids.insert(w.appID);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (ids.count(it->first)) {
            ++it;
            continue;
        }
        it->second->stop();
        it = m_sessions.erase(it);
    }
    std::vector<const Wanted*> ordered;
    for (const auto& w : wanted)
        if (!w.isGlobal) ordered.push_back(&w);
    for (const auto& w : wanted)
        if (w.isGlobal) ordered.push_back(&w);

    for (const Wanted* w : ordered) {
        std::vector<AudioObjectID> processes = w->processObjects;
        if (w->isGlobal) {
            for (const auto& info : AudioProcessInfo::list(m_hw))
                if (info.pid == m_ownPID) processes.push_back(info.objectID);
            std::sort(processes.begin(), processes.end());
            processes.erase(std::unique(processes.begin(), processes.end()), processes.end());
        }
        AppTapSession::Configuration config{processes, w->isGlobal, w->bundleIDs, w->decision.mode, w->decision.outputUID};
        auto existing = m_sessions.find(w->appID);
        if (existing != m_sessions.end() && existing->second->configuration() == config) {
            if (AppDSP* dsp = existing->second->dsp()) dsp->setParameters(w->decision.parameters);
            continue;
        }
        if (existing != m_sessions.end()) {
            existing->second->stop();
            m_sessions.erase(existing);
        }
        auto session = std::make_unique<AppTapSession>(m_hw, config);
        if (auto failure = session->start(w->decision.parameters)) {
            if (onProblem) onProblem(w->appID, *failure);
            continue;
        }
        m_sessions[w->appID] = std::move(session);
    }
    std::map<QString, std::shared_ptr<AppDSP>> meters;
    for (const auto& [id, s] : m_sessions)
        if (s->dsp()) meters[id] = s->sharedDSP();
    std::lock_guard lock(m_metersLock);
    m_meters = std::move(meters);
}

} // namespace vantrel
