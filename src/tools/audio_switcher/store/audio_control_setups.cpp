// Applying sound setups: plan, partial confirmation, switching route by
// route, per-app sound and the automatic triggers.

#include "tools/audio_switcher/store/audio_control_store.h"

#include "tools/audio_switcher/engine/route_coordinator.h"

#include "kit/base/main_loop.h"

namespace vantrel {

namespace {
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kDone = QStringLiteral("checkmark.circle.fill");
} // namespace

struct AudioControlStore::SetupRun {
    AudioPreset setup;
    std::vector<PresetPlan::Step> steps;
    std::map<AudioRoute, std::int64_t> tickets;
    PresetReport report;
    bool confirmed = false;
    std::size_t next = 0;
};

void AudioControlStore::cancelPartialConfirmation() {
    if (!m_partialConfirmation) return;
    m_partialConfirmation.reset();
    notify();
}

void AudioControlStore::applySetup(const AudioPreset& setup, bool confirmed) {
    if (!m_running) return;
    if (m_runningPreset == setup.id) return;
    const PresetPlan plan = setup.plan(m_snapshot);
    if (setup.apps) applyAppSound(*setup.apps);
    const bool hasSteps = !plan.steps.empty(), hasProblems = !plan.problems.empty();
    if (hasSteps && !hasProblems) {
        runSetup(setup, plan.steps, plan.problems, confirmed);
    } else if (hasSteps) {
        if (confirmed && !(m_status && m_status->isPopoverShown())) {
            QPointer<AudioControlStore> self(this);
            const auto steps = plan.steps;
            const auto problems = plan.problems;
            showToast(setup.name + QStringLiteral(": ") + plan.problemText(), kWarning,
                      QStringLiteral("Apply ") + plan.routesText(), [self, setup, steps, problems] {
                          if (self) self->runSetup(setup, steps, problems, true);
                      });
        } else {
            m_partialConfirmation = PartialConfirmation{QUuid::createUuid(), setup, plan};
            notify();
        }
    } else if (hasProblems) {
        const QString text = setup.name + QStringLiteral(" wasn't applied: ") + plan.problemText();
        setNotice(AudioNotice{QUuid::createUuid(), std::nullopt, text});
        if (confirmed) showToast(text, kWarning);
    } else if (setup.apps) {
        if (confirmed) showToast(setup.name + QStringLiteral(": app sound set"), kDone);
    } else {
        const QString text = setup.name + QStringLiteral(" doesn't change anything yet. Edit it to choose devices.");
        setNotice(AudioNotice{QUuid::createUuid(), std::nullopt, text});
        if (confirmed) showToast(text, kWarning);
    }
}

void AudioControlStore::runSetup(const AudioPreset& setup, const std::vector<PresetPlan::Step>& steps,
                                 const std::vector<PresetPlan::Problem>& skipped, bool confirmed) {
    m_partialConfirmation.reset();
    const PresetPlan fresh = setup.plan(m_snapshot);
    auto run = std::make_shared<SetupRun>();
    run->setup = setup;
    run->confirmed = confirmed;
    for (const auto& step : fresh.steps)
        if (std::any_of(steps.begin(), steps.end(), [&](const PresetPlan::Step& s) { return s.route == step.route; }))
            run->steps.push_back(step);
    std::vector<PresetPlan::Problem> allSkipped = skipped;
    for (const auto& problem : fresh.problems)
        if (std::none_of(skipped.begin(), skipped.end(), [&](const PresetPlan::Problem& p) { return p.route == problem.route; }))
            allSkipped.push_back(problem);
    for (const auto& step : run->steps) {
        run->tickets[step.route] = m_tickets->issue(step.route);
        m_pending[step.route] = step.device.uid;
    }
    if (m_notice && (!m_notice->route || run->tickets.contains(*m_notice->route))) m_notice.reset();
    m_runningPreset = setup.id;
    run->report.presetID = setup.id;
    run->report.presetName = setup.name;
    run->report.skipped = std::move(allSkipped);
    notify();
    QPointer<AudioControlStore> self(this);
    m_env.loop->post([self, run] {
        if (self) self->runNextStep(run);
    });
}

void AudioControlStore::runNextStep(std::shared_ptr<SetupRun> run) {
    if (run->next >= run->steps.size()) {
        finishRun(run);
        return;
    }
    const PresetPlan::Step step = run->steps[run->next++];
    QPointer<AudioControlStore> self(this);
    MainLoop* loop = m_env.loop;
    m_coordinator->switchDefault(step.route, step.device.uid, run->tickets[step.route], [self, loop, run, step](RouteResult result) {
        loop->post([self, run, step, result] {
            if (!self) return;
            run->report.entries.push_back({step.route, step.device.name, result});
            self->runNextStep(run);
        });
    });
}

void AudioControlStore::finishRun(std::shared_ptr<SetupRun> run) {
    m_runningPreset.reset();
    for (const auto& [route, ticket] : run->tickets)
        if (m_tickets->isLatest(ticket, route)) m_pending.erase(route);
    const QString message = run->report.message();
    if (!run->report.isComplete()) {
        m_notice = AudioNotice{QUuid::createUuid(), std::nullopt, message};
        if (run->confirmed) showToast(message, kWarning);
    } else if (run->confirmed) {
        showToast(message, kDone);
    }
    notify();
}

void AudioControlStore::applyAppSound(const std::map<QString, AppAudioSettings>& apps) {
    std::map<QString, AppAudioSettings> result = apps;
    for (const auto& [id, entry] : m_settings.apps) {
        if (!entry.isPinned) continue;
        if (!result.contains(id)) {
            AppAudioSettings fresh;
            fresh.name = entry.name;
            result[id] = fresh;
        }
        result[id].isPinned = true;
    }
    passesAppAudioChecks([&](AudioSwitcherSettings& s) { s.apps = result; });
}

void AudioControlStore::applySetupsForLaunchedApp(const std::optional<QString>& bundleID) {
    if (!bundleID) return;
    const auto presets = m_settings.presets;
    for (const auto& p : presets)
        if (p.appliesWhenAppOpens == *bundleID) applySetup(p, true);
}

void AudioControlStore::applySetupsForNewDevices(const AudioSnapshot& previous, const AudioSnapshot& current) {
    if (!previous.isLoaded) return;
    std::set<QString> before;
    for (const auto& d : previous.devices) before.insert(d.uid);
    std::set<QString> appeared;
    for (const auto& d : current.devices)
        if (!before.contains(d.uid)) appeared.insert(d.uid);
    if (appeared.empty()) return;
    const auto presets = m_settings.presets;
    for (const auto& p : presets)
        if (p.appliesWhenConnected && appeared.contains(p.appliesWhenConnected->uid)) applySetup(p, true);
}

// ----- The list -----

AudioPreset AudioControlStore::newSetup(const QString& name) const {
    AudioPreset setup;
    setup.name = name;
    if (auto output = m_snapshot.defaultDevice(AudioRoute::output)) setup.output = SavedDevice::of(*output);
    if (auto input = m_snapshot.defaultDevice(AudioRoute::input)) setup.input = SavedDevice::of(*input);
    if (auto effects = m_snapshot.defaultDevice(AudioRoute::effects)) {
        auto output = m_snapshot.defaults.find(AudioRoute::output);
        setup.effects = output != m_snapshot.defaults.end() && output->second == effects->uid ? EffectsChoice::following()
                                                                                              : EffectsChoice::on(SavedDevice::of(*effects));
    }
    return setup;
}

QString AudioControlStore::uniqueSetupName(const QString& proposed) const {
    auto taken = [this](const QString& name) {
        const QString lower = name.toLower();
        return std::any_of(m_settings.presets.begin(), m_settings.presets.end(),
                           [&](const AudioPreset& p) { return p.name.toLower() == lower; });
    };
    if (!taken(proposed)) return proposed;
    for (int n = 2;; ++n) {
        const QString candidate = proposed + QLatin1Char(' ') + QString::number(n);
        if (!taken(candidate)) return candidate;
    }
}

void AudioControlStore::saveSetup(const AudioPreset& setup) {
    auto s = m_settings;
    auto it = std::find_if(s.presets.begin(), s.presets.end(), [&](const AudioPreset& p) { return p.id == setup.id; });
    if (it != s.presets.end()) *it = setup;
    else s.presets.push_back(setup);
    setSettings(std::move(s));
}

void AudioControlStore::moveSetup(const QUuid& id, int offset) {
    auto s = m_settings;
    auto it = std::find_if(s.presets.begin(), s.presets.end(), [&](const AudioPreset& p) { return p.id == id; });
    if (it == s.presets.end()) return;
    const std::ptrdiff_t target = (it - s.presets.begin()) + offset;
    if (target < 0 || target >= std::ptrdiff_t(s.presets.size())) return;
    std::iter_swap(it, s.presets.begin() + target);
    setSettings(std::move(s));
}

void AudioControlStore::deleteSetup(const QUuid& id) {
    auto s = m_settings;
    std::erase_if(s.presets, [&](const AudioPreset& p) { return p.id == id; });
    setSettings(std::move(s));
}

} // namespace vantrel
