// Commands, links and global shortcuts of Audio Control.

#include "tools/audio_switcher/store/audio_control_store.h"

#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"

#include <QUrl>

namespace vantrel {

namespace {

constexpr std::uint32_t kOpenID = 2100;
constexpr std::uint32_t kFirstSetupID = 2110;
constexpr std::uint32_t kFirstFavoriteID = 2150;
constexpr std::size_t kMaxEach = 40;

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

QStringList words(const QString& query) {
    QString trimmed = query;
    while (!trimmed.isEmpty() && (trimmed.front() == QLatin1Char(' ') || trimmed.front() == QLatin1Char('\t'))) trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == QLatin1Char(' ') || trimmed.back() == QLatin1Char('\t'))) trimmed.chop(1);
    return trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<int> wholeNumber(QString text) {
    text.remove(QLatin1Char('%'));
    if (text.isEmpty()) return std::nullopt;
    QString digits = text;
    if (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')) digits.remove(0, 1);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> toggleWord(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const QString v = value->toLower();
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off") || v == QLatin1String("no")) return false;
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on") || v == QLatin1String("yes")) return true;
    return std::nullopt;
}

} // namespace

// ----- Commands -----

std::vector<AudioCommand> AudioControlStore::appCommands() {
    QPointer<AudioControlStore> self(this);
    std::vector<AudioCommand> out;
    const AppAudioOptions& o = m_settings.appOptions;
    AudioCommand mute;
    mute.id = QStringLiteral("audio.muteApps");
    mute.title = o.allMuted ? QStringLiteral("Unmute All Apps") : QStringLiteral("Mute All Apps");
    mute.symbol = o.allMuted ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill");
    mute.keywords = {QStringLiteral("mute"), QStringLiteral("silence"), QStringLiteral("apps"), QStringLiteral("sound"), QStringLiteral("quiet")};
    mute.shortcut = o.muteAllAppsShortcut;
    mute.run = [self] {
        if (self) self->setAllAppsMuted(!self->settings().appOptions.allMuted);
    };
    out.push_back(std::move(mute));
    AudioCommand night;
    night.id = QStringLiteral("audio.night");
    night.title = o.nightMode ? QStringLiteral("Turn Off Night Mode") : QStringLiteral("Turn On Night Mode");
    night.symbol = QStringLiteral("moon.fill");
    night.keywords = {QStringLiteral("night"), QStringLiteral("compressor"), QStringLiteral("quiet"), QStringLiteral("film"), QStringLiteral("sound")};
    night.shortcut = o.nightModeShortcut;
    night.onlyWhenSearched = true;
    night.run = [self] {
        if (self) self->setNightMode(!self->settings().appOptions.nightMode);
    };
    out.push_back(std::move(night));
    for (const auto& app : mixerApps(false)) {
        if (!app.isRunning) continue;
        AudioCommand c;
        c.id = QStringLiteral("audio.app.") + app.id;
        c.title = (app.settings.isMuted ? QStringLiteral("Unmute ") : QStringLiteral("Mute ")) + app.name;
        c.symbol = app.settings.isMuted ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill");
        c.keywords = {QStringLiteral("mute"), QStringLiteral("volume"), QStringLiteral("sound"), app.name};
        c.onlyWhenSearched = true;
        const QString id = app.id;
        c.run = [self, id] {
            if (self) self->toggleMute(id);
        };
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<AudioCommand> AudioControlStore::commands(const QString& query) {
    std::vector<AudioCommand> out;
    if (!m_settings.isOn) return out;
    const QStringList w = words(query);
    if (w.size() < 2) return out;
    QPointer<AudioControlStore> self(this);
    if (auto number = wholeNumber(w.back()); number && *number >= 0 && *number <= 200) {
        if (auto app = mixerApp(w.mid(0, w.size() - 1).join(QLatin1Char(' ')))) {
            AudioCommand c;
            c.id = QStringLiteral("dynamic.appVolume");
            c.title = app->name + QStringLiteral(" Volume to ") + QString::number(*number) + QLatin1Char('%');
            c.symbol = QStringLiteral("speaker.wave.2");
            const QString id = app->id;
            const float volume = float(*number) / 100.0f;
            c.run = [self, id, volume] {
                if (self) self->setVolume(volume, id);
            };
            out.push_back(std::move(c));
        }
    }
    const QString first = w.front().toLower();
    if (first == QLatin1String("mute") || first == QLatin1String("unmute")) {
        if (auto app = mixerApp(w.mid(1).join(QLatin1Char(' ')))) {
            const bool mute = first == QLatin1String("mute");
            AudioCommand c;
            c.id = QStringLiteral("dynamic.appMute");
            c.title = (mute ? QStringLiteral("Mute ") : QStringLiteral("Unmute ")) + app->name;
            c.symbol = mute ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
            const QString id = app->id;
            c.run = [self, id, mute] {
                if (self) self->setMuted(mute, id);
            };
            out.push_back(std::move(c));
        }
    }
    int at = -1;
    for (const char* keyword : {"through", "on", "to", "via"}) {
        for (int i = 0; i < w.size(); ++i)
            if (w[i].toLower() == QLatin1String(keyword)) {
                at = i;
                break;
            }
        if (at >= 0) break;
    }
    if (at > 0 && at < w.size() - 1) {
        auto app = mixerApp(w.mid(0, at).join(QLatin1Char(' ')));
        auto device = outputDevice(w.mid(at + 1).join(QLatin1Char(' ')));
        if (app && device) {
            AudioCommand c;
            c.id = QStringLiteral("dynamic.appOutput");
            c.title = app->name + QStringLiteral(" Through ") + displayName(*device);
            c.symbol = QStringLiteral("hifispeaker");
            const QString id = app->id;
            const AudioDeviceInfo d = *device;
            c.run = [self, id, d] {
                if (self) self->setOutput(d, id);
            };
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::optional<AudioDeviceInfo> AudioControlStore::outputDevice(const QString& name) const {
    const auto candidates = m_snapshot.devicesFor(AudioRoute::output);
    const QString lower = name.toLower();
    for (const auto& d : candidates)
        if (d.uid == name) return d;
    for (const auto& d : candidates)
        if (displayName(d).toLower() == lower) return d;
    for (const auto& d : candidates)
        if (d.name.toLower() == lower) return d;
    for (const auto& d : candidates)
        if (d.name.toLower().startsWith(lower)) return d;
    for (const auto& d : candidates)
        if (d.name.toLower().contains(lower)) return d;
    return std::nullopt;
}

// ----- Links -----

void AudioControlStore::handleLink(const QString& link) {
    if (!m_settings.isOn) return;
    const QUrl url(link);
    if (!url.isValid()) return;
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return;
    const QString action = parts.front().toLower();
    // Items in order; one without "=" has no value and does not count.
    std::vector<std::pair<QString, QString>> items;
    for (const QString& part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        auto decode = [](QString text) {
            text.replace(QLatin1Char('+'), QLatin1Char(' '));
            return QUrl::fromPercentEncoding(text.toUtf8());
        };
        items.emplace_back(decode(part.left(eq)), decode(part.mid(eq + 1)));
    }
    auto item = [&](const QString& key) -> std::optional<QString> {
        for (const auto& [k, v] : items)
            if (k == key) return v;
        return std::nullopt;
    };
    auto toggled = [&](bool current) { return toggleWord(item(QStringLiteral("on"))).value_or(!current); };
    const AppAudioOptions& o = m_settings.appOptions;
    if (action == QLatin1String("mute-apps")) setAllAppsMuted(toggled(o.allMuted));
    else if (action == QLatin1String("night")) setNightMode(toggled(o.nightMode));
    else if (action == QLatin1String("loudness")) setLoudnessMatch(toggled(o.loudnessMatch));
    else if (action == QLatin1String("ducking")) setDucksDuringCalls(toggled(o.ducksDuringCalls));
    if (action != QLatin1String("app")) return;

    QString appID;
    if (auto bundle = item(QStringLiteral("bundle"))) appID = *bundle;
    else if (auto name = item(QStringLiteral("name"))) {
        auto app = mixerApp(*name);
        if (!app) return;
        appID = app->id;
    } else {
        return;
    }
    if (item(QStringLiteral("reset")) == QStringLiteral("1")) {
        resetApp(appID);
        return;
    }
    if (auto volume = item(QStringLiteral("volume"))) {
        bool ok = false;
        const double value = volume->toDouble(&ok);
        if (ok) setVolume(float(value / 100.0), appID);
    }
    if (auto mute = item(QStringLiteral("mute"))) {
        const QString v = mute->toLower();
        if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on")) muteApp(appID);
        else if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off")) unmuteApp(appID);
        else if (v == QLatin1String("toggle")) toggleMute(appID);
    }
    if (auto output = item(QStringLiteral("output"))) {
        if (output->isEmpty() || output->compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) setOutput(std::nullopt, appID);
        else if (auto device = outputDevice(*output)) setOutput(device, appID);
    }
}

// ----- Shortcuts -----

ShortcutSlot favoriteSlot(const FavoriteDevice& favorite) {
    return {QStringLiteral("favorite:") + favorite.id(),
            QStringLiteral("Audio Control: ") + favorite.device.name + QStringLiteral(" (") + routeTitle(favorite.route) + QLatin1Char(')'),
            favorite.shortcut};
}

std::vector<ShortcutSlot> shortcutSlots(const AudioSwitcherSettings& s) {
    std::vector<ShortcutSlot> out = {
        {QStringLiteral("open"), QStringLiteral("Audio Control"), s.openShortcut},
        {QStringLiteral("previous"), QStringLiteral("Audio Control: Switch to Previous Output"), s.previousOutputShortcut},
        {QStringLiteral("muteAll"), QStringLiteral("Audio Control: Mute All Microphones"), s.muteAllShortcut},
        {QStringLiteral("muteApps"), QStringLiteral("Audio Control: Mute All Apps"), s.appOptions.muteAllAppsShortcut},
        {QStringLiteral("night"), QStringLiteral("Audio Control: Night Mode"), s.appOptions.nightModeShortcut},
    };
    for (const auto& p : s.presets)
        out.push_back({QStringLiteral("preset:") + p.id.toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("Audio Control: ") + p.name,
                       p.shortcut});
    for (const auto& f : s.favorites) out.push_back(favoriteSlot(f));
    return out;
}

void AudioControlStore::unregisterShortcuts() {
    for (auto& [key, hotKey] : m_hotKeys) hotKey->unregister();
    m_hotKeys.clear();
}

void AudioControlStore::registerShortcuts() {
    unregisterShortcuts();
    if (!m_running || !m_env.hotKeys) return;
    std::map<QString, QString> problems;
    QPointer<AudioControlStore> self(this);
    auto add = [&](const QString& key, const std::optional<KeyCombo>& combo, std::uint32_t id, std::function<void()> action) {
        if (!combo) return;
        auto hotKey = std::make_unique<HotKey>(*m_env.hotKeys, id);
        if (hotKey->registerCombo(*combo, true, std::move(action))) m_hotKeys[key] = std::move(hotKey);
        else problems[key] = combo->displayString() + QStringLiteral(" is taken by another app, so it doesn't work. Choose another.");
    };
    const auto slots = shortcutSlots(m_settings);
    add(slots[0].key, slots[0].combo, kOpenID, [self] {
        if (self && self->m_running && self->m_status) self->m_status->togglePopover();
    });
    add(slots[1].key, slots[1].combo, kOpenID + 1, [self] {
        if (self) self->switchToPreviousOutput(true);
    });
    add(slots[2].key, slots[2].combo, kOpenID + 2, [self] {
        if (!self) return;
        if (self->micsAreMuted()) self->restoreMicrophones();
        else self->muteMicrophones();
    });
    add(slots[3].key, slots[3].combo, kOpenID + 3, [self] {
        if (!self) return;
        const bool was = self->m_settings.appOptions.allMuted;
        self->setAllAppsMuted(!was);
        if (was) self->showToast(QStringLiteral("Apps back on"), QStringLiteral("speaker.wave.2.fill"));
        else self->showToast(QStringLiteral("All apps muted"), QStringLiteral("speaker.slash.fill"));
    });
    add(slots[4].key, slots[4].combo, kOpenID + 4, [self] {
        if (!self) return;
        const bool was = self->m_settings.appOptions.nightMode;
        self->setNightMode(!was);
        self->showToast(was ? QStringLiteral("Night mode off") : QStringLiteral("Night mode on"), QStringLiteral("moon.fill"));
    });
    for (std::size_t i = 0; i < m_settings.presets.size() && i < kMaxEach; ++i) {
        const QUuid id = m_settings.presets[i].id;
        add(slots[5 + i].key, m_settings.presets[i].shortcut, kFirstSetupID + std::uint32_t(i), [self, id] {
            if (!self) return;
            for (const auto& p : self->m_settings.presets)
                if (p.id == id) {
                    self->applySetup(p, true);
                    return;
                }
        });
    }
    const std::size_t favoritesStart = 5 + m_settings.presets.size();
    for (std::size_t i = 0; i < m_settings.favorites.size() && i < kMaxEach; ++i) {
        const QString id = m_settings.favorites[i].id();
        add(slots[favoritesStart + i].key, m_settings.favorites[i].shortcut, kFirstFavoriteID + std::uint32_t(i), [self, id] {
            if (self) self->selectFavorite(id);
        });
    }
    if (problems != m_shortcutProblems) {
        m_shortcutProblems = std::move(problems);
        notify();
    }
}

std::vector<std::uint32_t> AudioControlStore::registeredHotKeyIDs() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [key, hotKey] : m_hotKeys) ids.push_back(hotKey->label());
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<QString> AudioControlStore::shortcutProblem(const KeyCombo& candidate, const QString& key) const {
    std::vector<LabelledCombo> others;
    for (const auto& slot : shortcutSlots(m_settings))
        if (slot.key != key) others.push_back({slot.name, slot.combo});
    for (auto& pair : otherToolShortcuts()) others.push_back(std::move(pair));
    if (!m_env.shortcuts) {
        for (const auto& other : others)
            if (other.combo && other.combo->keyCode == candidate.keyCode && other.combo->modifiers == candidate.modifiers)
                return candidate.displayString() + QStringLiteral(" is already Vantrel's ") + other.label +
                       QStringLiteral(" shortcut. Try a different one.");
        return std::nullopt;
    }
    auto problem = m_env.shortcuts->problem(candidate, others, QStringLiteral("Audio Control"));
    // The slot's own registration is not another app holding the keys.
    auto own = m_hotKeys.find(key);
    if (problem && own != m_hotKeys.end() && own->second->combo() && own->second->combo()->sameKeys(candidate) &&
        problem->endsWith(QLatin1String(" is already used by another app. Try a different one.")))
        return std::nullopt;
    return problem;
}

void AudioControlStore::selectFavorite(const QString& id) {
    auto it = std::find_if(m_settings.favorites.begin(), m_settings.favorites.end(),
                           [&](const FavoriteDevice& f) { return f.id() == id; });
    if (it == m_settings.favorites.end()) return;
    const FavoriteDevice favorite = *it;
    const DeviceResolution resolution = resolve(favorite.device, m_snapshot, favorite.route);
    const QString routeWord = routeTitle(favorite.route).toLower();
    QString text;
    if (resolution.kind == DeviceResolution::Kind::available && resolution.device) {
        select(resolution.device->uid, favorite.route, true);
        return;
    }
    if (resolution.kind == DeviceResolution::Kind::unusable)
        text = favorite.device.name + QStringLiteral(" can't be used for ") + routeWord + QStringLiteral(" right now.");
    else
        text = favorite.device.name + QStringLiteral(" isn't connected, so the ") + routeWord + QStringLiteral(" wasn't changed.");
    setNotice(AudioNotice{QUuid::createUuid(), favorite.route, text});
    showToast(text, kWarning);
}

} // namespace vantrel
