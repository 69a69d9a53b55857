#include "tools/audio_switcher/engine/mic_mute_session.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <algorithm>

namespace vantrel {

namespace {

bool hasUID(const std::vector<MicMuteRecord::Change>& changes, const QString& uid) {
    return std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return c.uid == uid; });
}

std::vector<MicToRead> toRead(const std::vector<AudioDeviceInfo>& mics) {
    std::vector<MicToRead> out;
    for (const auto& m : mics) out.push_back({m.uid, m.objectID, false});
    return out;
}

} // namespace

MicMuteSession::MicMuteSession(AudioHardware& hardware, MainLoop& loop, SerialQueue& background, Sleeper sleep)
    : m_hw(hardware), m_loop(loop), m_background(background), m_sleep(std::move(sleep)) {}

MicMuteSession::~MicMuteSession() { m_alive.reset(); }

template <class T>
void MicMuteSession::inBackground(std::function<T(const MicMuteOperations&)> work, std::function<void(T)> then) {
    m_background.async([hw = m_hw, sleep = m_sleep, work = std::move(work), then = std::move(then), loop = &m_loop,
                        alive = std::weak_ptr<bool>(m_alive)]() mutable {
        if (alive.expired()) return;
        T result = work(MicMuteOperations(hw, sleep));
        loop->post([alive, then = std::move(then), result = std::move(result)]() mutable {
            if (!alive.expired()) then(std::move(result));
        });
    });
}

void MicMuteSession::enqueue(Operation operation) {
    m_ops.push_back(std::move(operation));
    runNext();
}

void MicMuteSession::runNext() {
    if (m_running || m_ops.empty()) return;
    m_running = true;
    Operation op = std::move(m_ops.front());
    m_ops.pop_front();
    op([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired()) return;
        m_running = false;
        runNext();
    });
}

void MicMuteSession::mute(const std::vector<AudioDeviceInfo>& mics, bool isLoaded, bool mutesNew) {
    const std::int64_t request = ++m_newestRequest;
    if (!isLoaded) {
        report(MicMuteOutcome::couldNotRead());
        return;
    }
    const std::int64_t era = ++m_era;
    setRecord(MicMuteRecord{{}, m_loop.clock().now(), {}});
    const auto waits = settleWaits;
    enqueue([this, mics, mutesNew, request, era, waits](Done done) {
        struct Result {
            MuteResult mute;
            std::map<QString, MicReading> readings;
        };
        inBackground<Result>(
            [mics, waits](const MicMuteOperations& ops) {
                Result r;
                r.mute = ops.muteInputs(mics);
                r.readings = ops.readMicrophones(toRead(mics), false, waits);
                return r;
            },
            [this, mics, mutesNew, request, era, done](Result r) {
                const MicMuteOutcome outcome = muteOutcome(mics, r.mute.failed, r.readings, mutesNew);
                applyMuteResult(r.mute.changes, outcome.notMuted, era);
                changed();
                if (request == m_newestRequest) report(outcome);
                done();
            });
    });
}

void MicMuteSession::applyMuteResult(const std::vector<MicMuteRecord::Change>& changes,
                                     const std::vector<MicMuteRecord::Unmuted>& notMuted, std::int64_t era) {
    if (era != m_era) {
        m_unrecorded.insert(m_unrecorded.end(), changes.begin(), changes.end());
        return;
    }
    auto current = record();
    if (!current) return;
    for (const auto& c : changes)
        if (!hasUID(current->changes, c.uid)) current->changes.push_back(c);
    auto& list = current->notMuted;
    for (const auto& entry : notMuted) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& u) { return u.uid == entry.uid; }), list.end());
        if (entry.reason == MicMuteRecord::Unmuted::Reason::cantMute) {
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& u) {
                return !u.uid && u.reason == MicMuteRecord::Unmuted::Reason::cantMute && u.name == entry.name;
            });
            if (it != list.end()) list.erase(it);
        }
        list.push_back(entry);
    }
    setRecord(current);
}

void MicMuteSession::restore() {
    auto current = record();
    if (!current) return;
    const std::int64_t request = ++m_newestRequest;
    ++m_era;
    setRecord(std::nullopt);
    const auto waits = settleWaits;
    const auto recorded = current->changes;
    enqueue([this, recorded, request, waits](Done done) {
        auto changes = recorded;
        changes.insert(changes.end(), m_unrecorded.begin(), m_unrecorded.end());
        m_unrecorded.clear();
        inBackground<std::map<QString, MicReading>>(
            [changes, waits, hw = m_hw](const MicMuteOperations& ops) {
                ops.restoreInputs(changes);
                std::vector<MicToRead> mics;
                for (const auto& c : changes) {
                    auto id = hw.deviceID(c.uid);
                    mics.push_back({c.uid, id.value_or(0), !id});
                }
                return ops.readMicrophones(mics, true, waits);
            },
            [this, changes, request, done](std::map<QString, MicReading> readings) {
                std::vector<MicMuteRecord::Change> gone;
                for (const auto& c : changes)
                    if (!readings.count(c.uid)) gone.push_back(c);
                addWaiting(gone);
                changed();
                if (request == m_newestRequest) report(restoreOutcome(changes, readings));
                done();
            });
    });
}

void MicMuteSession::addWaiting(const std::vector<MicMuteRecord::Change>& changes) {
    if (changes.empty()) return;
    std::vector<MicMuteRecord::Change> list;
    for (const auto& w : waiting())
        if (!hasUID(changes, w.uid)) list.push_back(w);
    list.insert(list.end(), changes.begin(), changes.end());
    setWaiting(list);
}

void MicMuteSession::muteNew(const std::vector<AudioDeviceInfo>& mics, const std::vector<AudioDeviceInfo>& labelsFrom) {
    if (m_isMutingNew || mics.empty()) return;
    m_isMutingNew = true;
    const auto labelList = labelsFrom.empty() ? mics : labelsFrom;
    const std::int64_t era = m_era;
    const auto waits = settleWaits;
    enqueue([this, mics, labelList, era, waits](Done done) {
        struct Result {
            MuteResult mute;
            std::map<QString, MicReading> readings;
        };
        inBackground<Result>(
            [mics, labelList, waits](const MicMuteOperations& ops) {
                Result r;
                r.mute = ops.muteInputs(mics, labelList);
                std::vector<MicToRead> changedMics;
                for (const auto& m : mics)
                    if (hasUID(r.mute.changes, m.uid)) changedMics.push_back({m.uid, m.objectID, false});
                r.readings = ops.readMicrophones(changedMics, false, waits);
                return r;
            },
            [this, mics, labelList, era, done](Result r) {
                m_isMutingNew = false;
                std::vector<AudioDeviceInfo> attempted;
                for (const auto& m : mics)
                    if (hasUID(r.mute.changes, m.uid) ||
                        std::find(r.mute.failed.begin(), r.mute.failed.end(), m.uid) != r.mute.failed.end())
                        attempted.push_back(m);
                applyMuteResult(r.mute.changes,
                                notMutedEntries(attempted, r.mute.failed, r.readings, microphoneLabels(labelList)), era);
                changed();
                done();
            });
    });
}

void MicMuteSession::remute(const std::vector<AudioDeviceInfo>& mics, const std::vector<AudioDeviceInfo>& labelsFrom) {
    const std::int64_t era = m_era;
    const auto waits = settleWaits;
    enqueue([this, mics, labelsFrom, era, waits](Done done) {
        if (era != m_era || !record()) return done();
        struct Result {
            std::vector<AudioDeviceInfo> kept;
            MuteResult mute;
            std::map<QString, MicReading> readings;
        };
        inBackground<Result>(
            [mics, labelsFrom, waits, hw = m_hw](const MicMuteOperations& ops) {
                Result r;
                for (const auto& m : mics) {
                    const LevelState s = hw.levels(m.objectID, AudioDirection::input);
                    if (s.isMuted != true && (!s.volume || *s.volume > 0)) r.kept.push_back(m);
                }
                r.mute = ops.muteInputs(r.kept, labelsFrom);
                r.readings = ops.readMicrophones(toRead(r.kept), false, waits);
                return r;
            },
            [this, mics, labelsFrom, era, done](Result r) {
                const auto entries = notMutedEntries(r.kept, r.mute.failed, r.readings, microphoneLabels(labelsFrom));
                auto current = record();
                if (era == m_era && current) {
                    auto& list = current->notMuted;
                    list.erase(std::remove_if(list.begin(), list.end(),
                                              [&](const auto& u) {
                                                  return std::any_of(mics.begin(), mics.end(),
                                                                     [&](const auto& m) { return u.uid == m.uid; });
                                              }),
                               list.end());
                    list.insert(list.end(), entries.begin(), entries.end());
                    setRecord(current);
                }
                changed();
                done();
            });
    });
}

void MicMuteSession::restoreWaiting(const std::vector<AudioDeviceInfo>& mics) {
    if (m_isRestoringWaiting) return;
    const auto list = waiting();
    if (!std::any_of(mics.begin(), mics.end(), [&](const auto& m) { return hasUID(list, m.uid); })) return;
    m_isRestoringWaiting = true;
    enqueue([this, mics](Done done) {
        if (record()) {
            m_isRestoringWaiting = false;
            return done();
        }
        std::vector<MicMuteRecord::Change> changes;
        for (const auto& w : waiting())
            if (std::any_of(mics.begin(), mics.end(), [&](const auto& m) { return m.uid == w.uid; })) changes.push_back(w);
        inBackground<std::set<QString>>([changes](const MicMuteOperations& ops) { return ops.restoreInputsIfStillSilent(changes); },
                                        [this, done](std::set<QString> found) {
                                            std::vector<MicMuteRecord::Change> kept;
                                            for (const auto& w : waiting())
                                                if (!found.count(w.uid)) kept.push_back(w);
                                            setWaiting(kept);
                                            changed();
                                            m_isRestoringWaiting = false;
                                            done();
                                        });
    });
}

MicMuteSession::Reconnects MicMuteSession::planReconnects(const std::optional<MicMuteRecord>& record,
                                                          const std::vector<MicMuteRecord::Change>& waiting, bool mutesNew,
                                                          const std::optional<std::vector<AudioDeviceInfo>>& previous,
                                                          const std::vector<AudioDeviceInfo>& current) {
    Reconnects plan;
    if (!record) {
        for (const auto& m : current)
            if (hasUID(waiting, m.uid)) plan.toRestore.push_back(m);
        return plan;
    }
    for (const auto& m : current) {
        const bool changedBefore = hasUID(record->changes, m.uid);
        const bool listed = std::any_of(record->notMuted.begin(), record->notMuted.end(),
                                        [&](const auto& u) { return u.uid == m.uid; });
        if (mutesNew && !changedBefore && !listed) plan.toMute.push_back(m);
        if (changedBefore) {
            bool same = false;
            if (previous)
                same = std::any_of(previous->begin(), previous->end(),
                                   [&](const auto& p) { return p.uid == m.uid && p.objectID == m.objectID; });
            if (!same) plan.toRemute.push_back(m);
        }
    }
    return plan;
}

} // namespace vantrel
