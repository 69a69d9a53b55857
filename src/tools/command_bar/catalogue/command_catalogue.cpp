#include "tools/command_bar/catalogue/command_catalogue.h"

#include "kit/base/text_folding.h"
#include "model/navigation/sidebar_item.h"
#include "tools/command_bar/catalogue/duration_parser.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

using Commands = std::vector<VantrelCommand>;

VantrelCommand make(const char* id, const QString& title, std::optional<QString> subtitle, const char* symbol,
                    QStringList keywords, bool onlyWhenSearched, std::function<void()> run) {
    VantrelCommand c;
    c.id = QString::fromUtf8(id);
    c.title = title;
    c.subtitle = std::move(subtitle);
    c.symbol = QString::fromUtf8(symbol);
    c.keywords = std::move(keywords);
    c.onlyWhenSearched = onlyWhenSearched;
    c.run = std::move(run);
    return c;
}

QString s(const char* text) { return QString::fromUtf8(text); }

void append(Commands& out, Commands more) {
    for (auto& c : more) out.push_back(std::move(c));
}

// Opens a tool's page while the directory is still there.
std::function<void()> openPage(const CommandSources& sources, ToolID tool) {
    QPointer<ToolReader> directory = sources.directory;
    return [directory, tool] {
        if (directory) directory->open(SidebarItem::tool(tool));
    };
}

template <class F>
bool call(const F& f) {
    return f && f();
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString firstCharacters(const QString& text, int count) {
    // Grapheme clusters, so a character is never cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}

} // namespace

QString CommandCatalogue::trimmedQuery(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

namespace {

// Splits at whitespace and at the given extra separators, dropping empty pieces.
QStringList splitWords(const QString& text, bool titleSeparators) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar() : text[i];
        const bool separator = end || c.isSpace() || (titleSeparators && (c == u':' || c == QChar(0x00B7)));
        if (separator) {
            if (start >= 0) words << text.mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}

struct PreparedQuery {
    QString folded;
    QStringList words;
};

PreparedQuery prepare(const QString& query) {
    PreparedQuery q;
    q.folded = foldForSearch(query);
    q.words = splitWords(q.folded, false);
    return q;
}

std::optional<int> scoreFor(const QString& title, const QStringList& keywords, const PreparedQuery& query, qint64 uses) {
    if (query.words.isEmpty()) return std::nullopt;
    const QString foldedTitle = foldForSearch(title);
    QStringList words;
    bool wordsSplit = false;
    QStringList folded;
    bool keywordsFolded = false;
    int total = foldedTitle == query.folded ? 100 : 0;
    for (const QString& w : query.words) {
        if (foldedTitle.startsWith(w)) {
            total += 80;
            continue;
        }
        if (!wordsSplit) {
            words = splitWords(foldedTitle, true);
            wordsSplit = true;
        }
        if (std::any_of(words.begin(), words.end(), [&](const QString& t) { return t.startsWith(w); })) total += 60;
        else if (foldedTitle.contains(w)) total += 40;
        else {
            if (!keywordsFolded) {
                folded.reserve(keywords.size());
                for (const QString& k : keywords) folded << foldForSearch(k);
                keywordsFolded = true;
            }
            if (std::any_of(folded.begin(), folded.end(), [&](const QString& k) { return k.startsWith(w); })) total += 35;
            else if (std::any_of(folded.begin(), folded.end(), [&](const QString& k) { return k.contains(w); })) total += 20;
            else return std::nullopt;
        }
    }
    return int(total / query.words.size()) + 3 * int(std::min<qint64>(std::max<qint64>(uses, 0), 10));
}

} // namespace

QStringList CommandCatalogue::titleWords(const QString& text) { return splitWords(text, true); }

std::optional<int> CommandCatalogue::matchScore(const QString& title, const QStringList& keywords,
                                                const QString& query, qint64 uses) {
    return scoreFor(title, keywords, prepare(query), uses);
}

Commands CommandCatalogue::search(const QString& query, const CommandSources& sources, const Commands& extra,
                                  int limit, const std::map<QString, qint64>& counts) {
    const QString q = trimmedQuery(query);
    const Commands typed = sources.directory ? typedCommands(q, sources) : Commands{};
    const Commands tools = sources.directory ? toolCommands(sources) : Commands{};
    QSet<QString> typedIDs;
    for (const auto& c : typed) typedIDs.insert(c.id);
    // Candidates by reference, in order: typed, the tools' lists, the caller's.
    std::vector<const VantrelCommand*> candidates;
    candidates.reserve(typed.size() + tools.size() + extra.size());
    for (const auto* list : {&typed, &tools, &extra})
        for (const auto& c : *list) candidates.push_back(&c);

    auto usesOf = [&counts](const QString& id) -> qint64 {
        auto it = counts.find(id);
        return it == counts.end() ? 0 : it->second;
    };

    std::vector<std::pair<const VantrelCommand*, qint64>> ranked;
    if (!q.isEmpty()) {
        const PreparedQuery prepared = prepare(q);
        for (const VantrelCommand* c : candidates) {
            if (typedIDs.contains(c->id)) {
                ranked.emplace_back(c, 1000);
                continue;
            }
            if (c->onlyWhenSearched && q.size() < 2) continue;
            if (auto score = scoreFor(c->title, c->keywords, prepared, usesOf(c->id))) ranked.emplace_back(c, *score);
        }
    } else {
        for (const VantrelCommand* c : candidates) {
            const qint64 uses = usesOf(c->id);
            if (!c->onlyWhenSearched && uses > 0) ranked.emplace_back(c, uses);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    Commands result;
    QSet<QString> seen;
    for (const auto& [command, score] : ranked) {
        if (int(result.size()) >= limit) break;
        const QString key = foldForSearch(command->title);
        if (seen.contains(key)) continue;
        seen.insert(key);
        result.push_back(*command);
    }
    return result;
}

Commands CommandCatalogue::toolCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.directory) return out;
    append(out, notchPanelCommands(sources));
    append(out, timerCommands(sources));
    append(out, quickActionCommands(sources));
    append(out, captureCommands(sources));
    append(out, keepAwakeCommands(sources));
    append(out, audioCommands(sources));
    append(out, snippetCommands(sources));
    append(out, clipboardCommands(sources));
    append(out, batteryDisplayWindowCommands(sources));
    append(out, toggleCommands(sources));
    append(out, toolActionCommands(sources));
    append(out, settingsCommands(sources));
    return out;
}

// ---- typed commands ----

namespace {

std::optional<VantrelCommand> timerCommand(double seconds, const CommandSources& sources) {
    if (!sources.offers(ToolID::notchHub) || !sources.notchHub || !sources.notchHub->startCountdown) return std::nullopt;
    auto start = sources.notchHub->startCountdown;
    return make("dynamic.timer", s("Start a Timer for ") + DurationParser::label(seconds), s("Timers"), "timer", {},
                false, [start, seconds] { start(seconds / 60.0); });
}

std::optional<VantrelCommand> awakeCommand(double seconds, const CommandSources& sources) {
    if (!sources.offers(ToolID::keepAwake) || !sources.keepAwake || !sources.keepAwake->startManual) return std::nullopt;
    auto start = sources.keepAwake->startManual;
    const int minutes = std::max(1, int(std::round(seconds / 60.0)));
    return make("dynamic.awake", s("Keep Awake for ") + DurationParser::label(seconds), s("Keep Awake"),
                "cup.and.saucer.fill", {}, false, [start, minutes] { start(minutes); });
}

// The first prefix the lower-cased query begins with, and the rest in its own case.
std::optional<QString> afterPrefix(const QString& query, const QStringList& prefixes) {
    const QString lower = query.toLower();
    for (const QString& prefix : prefixes)
        if (lower.startsWith(prefix)) return query.mid(prefix.size());
    return std::nullopt;
}

} // namespace

Commands CommandCatalogue::typedCommands(const QString& query, const CommandSources& sources) {
    Commands out;
    if (!sources.directory || query.isEmpty()) return out;
    if (auto seconds = DurationParser::seconds(query))
        if (auto c = timerCommand(*seconds, sources)) out.push_back(std::move(*c));
    if (auto split = DurationParser::split(query)) {
        const QString leading = foldForSearch(split->first);
        static const QStringList timerWords{"timer", "countdown", "remind", "t"};
        static const QStringList awakeWords{"awake", "keep awake", "caffeinate", "coffee"};
        if (std::any_of(timerWords.begin(), timerWords.end(),
                        [&](const QString& w) { return w.startsWith(leading) || leading.startsWith(w); }))
            if (auto c = timerCommand(split->second, sources)) out.push_back(std::move(*c));
        if (std::any_of(awakeWords.begin(), awakeWords.end(), [&](const QString& w) { return w.startsWith(leading); }))
            if (auto c = awakeCommand(split->second, sources)) out.push_back(std::move(*c));
    }
    if (sources.offers(ToolID::audioSwitcher) && sources.audio && sources.audio->typedCommands)
        append(out, sources.audio->typedCommands(query));
    append(out, focusCommands(query, sources));
    append(out, noteCommands(query, sources));
    return out;
}

Commands CommandCatalogue::focusCommands(const QString& query, const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::notchHub) || !sources.notchHub) return out;
    const NotchHubCommandPort& hub = *sources.notchHub;
    if (!call(hub.isOn)) return out;
    const std::set<HubSection> enabled = hub.enabledSections ? hub.enabledSections() : std::set<HubSection>{};
    if (enabled.contains(HubSection::reminders) && call(hub.remindersFullAccess) && hub.parseReminder) {
        static const QStringList prefixes{"remind me to ", "remind me ", "reminder ", "add reminder ", "todo ", "to do "};
        if (auto rest = afterPrefix(query, prefixes)) {
            if (auto draft = hub.parseReminder(*rest)) {
                auto add = hub.addReminder;
                const QString text = *rest;
                out.push_back(make("dynamic.reminder", s("Add Reminder: ") + draft->title,
                                   s("Reminders \u00B7 ") + draft->dueLabel, "checklist", {}, false, [add, text] {
                                       if (add) add(text);
                                   }));
            }
        }
    }
    if (enabled.contains(HubSection::timers)) {
        static const QStringList prefixes{"focus on ", "focus "};
        if (auto rest = afterPrefix(query, prefixes)) {
            const QString task = trimmedQuery(*rest);
            if (!task.isEmpty() && !DurationParser::seconds(task)) {
                const int minutes = hub.focusMinutes ? hub.focusMinutes() : 25;
                auto start = hub.startFocus;
                const QString trimmed = rest->trimmed();
                out.push_back(make("dynamic.focus", s("Start Focus: ") + task,
                                   QString::number(minutes) + s(" minutes"), "brain.head.profile", {}, false,
                                   [start, trimmed] {
                                       if (start) start(trimmed);
                                   }));
            }
        }
    }
    return out;
}

Commands CommandCatalogue::noteCommands(const QString& query, const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::widgetDock) || !sources.widgetDock) return out;
    const WidgetDockCommandPort& dock = *sources.widgetDock;
    if (!call(dock.isOn) || !dock.widgets || !dock.widgets().contains(s("notes"))) return out;
    static const QStringList prefixes{"note ", "add note ", "add a note "};
    const auto rest = afterPrefix(query, prefixes);
    if (!rest) return out;
    // A quick note: trimmed, and a to-do when it starts with a checklist marker.
    QString text = rest->trimmed();
    if (text.isEmpty()) return out;
    bool todo = false;
    for (const char* marker : {"- ", "[] ", "[ ] "}) {
        if (text.startsWith(QLatin1String(marker))) {
            text = text.mid(qsizetype(qstrlen(marker))).trimmed();
            todo = true;
            break;
        }
    }
    if (text.isEmpty()) return out;
    auto add = dock.addNote;
    const QString raw = *rest;
    out.push_back(make("dynamic.note", (todo ? s("Add To-Do: ") : s("Add Note: ")) + text, s("Widget Dock \u00B7 Notes"),
                       "note.text", {}, false, [add, raw] {
                           if (add) add(raw);
                       }));
    return out;
}

// ---- notch panels, timers, quick actions, capture ----

Commands CommandCatalogue::notchPanelCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::notchHub) || !sources.notchHub) return out;
    const NotchHubCommandPort& hub = *sources.notchHub;
    if (!call(hub.isOn) || !hub.availableSections) return out;
    struct Row {
        const char* title;
        QStringList words;
    };
    static const std::map<HubSection, Row> rows = {
        {HubSection::music, {"Music", {"song", "track", "spotify", "play"}}},
        {HubSection::files, {"Files", {"files", "shelf", "drop", "convert", "compress"}}},
        {HubSection::calendar,
         {"Today", {"calendar", "events", "meeting", "agenda", "today", "reminders", "todo", "tasks", "due"}}},
        {HubSection::timers, {"Focus", {"timers", "timer", "pomodoro", "stopwatch", "countdown", "focus"}}},
        {HubSection::ai, {"AI Agents", {"claude", "codex", "gemini", "cursor", "agents", "limits", "usage"}}},
        {HubSection::screenTime, {"Screen Time", {"usage", "apps", "time"}}},
        {HubSection::clipboard, {"Clipboard", {"copied", "paste", "history"}}},
        {HubSection::snippets, {"Snippets", {"text", "expand"}}},
        {HubSection::colours, {"Colours", {"color", "picker", "hex"}}},
        {HubSection::stats, {"System", {"stats", "system", "cpu", "memory", "network", "temperature"}}},
        {HubSection::sound, {"Sound", {"volume", "output", "speakers", "microphone"}}},
        {HubSection::displays, {"Displays", {"brightness", "monitor"}}},
        {HubSection::battery, {"Battery", {"charge", "power"}}},
        {HubSection::devices,
         {"Devices", {"battery", "mouse", "keyboard", "headphones", "earphones", "airpods", "bluetooth", "iphone"}}},
        {HubSection::reminders, {"Reminders", {"todo", "to do", "tasks", "remind", "list", "due"}}},
        {HubSection::mirror, {"Mirror", {"camera", "selfie", "look", "video", "meeting", "facetime"}}},
    };
    for (HubSection section : hub.availableSections()) {
        const Row& row = rows.at(section);
        VantrelCommand c;
        c.id = s("panel.") + rawValue(section);
        c.title = s(row.title);
        c.subtitle = s("Show in the notch");
        c.symbol = symbol(section);
        c.keywords = QStringList{"panel", "show", "notch"} + row.words;
        c.notchPanel = section;
        auto open = hub.open;
        c.run = [open, section] {
            if (open) open(section);
        };
        out.push_back(std::move(c));
    }
    return out;
}

Commands CommandCatalogue::timerCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::notchHub) || !sources.notchHub) return out;
    const NotchHubCommandPort& hub = *sources.notchHub;
    const int focus = hub.focusMinutes ? hub.focusMinutes() : 25;
    auto pomodoro = hub.startPomodoro;
    out.push_back(make("timer.pomodoro", s("Start Pomodoro"), s("25 minutes of focus, then a 5-minute break"), "timer",
                       {"focus", "pomodoro", "work", "timer"}, false, [pomodoro, focus] {
                           if (pomodoro) pomodoro(double(focus));
                       }));
    auto stopwatch = hub.toggleStopwatch;
    out.push_back(make("timer.stopwatch", call(hub.stopwatchIsRunning) ? s("Pause Stopwatch") : s("Start Stopwatch"),
                       s("Timers"), "stopwatch", {"stopwatch", "lap", "timer"}, false, [stopwatch] {
                           if (stopwatch) stopwatch();
                       }));
    auto hydration = hub.hydration;
    auto setHydration = hub.setHydration;
    out.push_back(make("timer.hydration", call(hub.hydration) ? s("Stop Water Reminders") : s("Remind Me to Drink Water"),
                       s("Every 30 minutes"), "drop.fill", {"water", "hydration", "drink", "timer", "reminder"}, false,
                       [hydration, setHydration] {
                           if (setHydration) setHydration(!(hydration && hydration()));
                       }));
    if (const auto running = hub.running ? hub.running() : std::nullopt) {
        auto toggle = hub.togglePause;
        out.push_back(make("timer.pause", running->isPaused ? s("Resume Timer") : s("Pause Timer"), running->title,
                           running->isPaused ? "play.fill" : "pause.fill", {"timer"}, false, [toggle] {
                               if (toggle) toggle();
                           }));
        auto stop = hub.stopTimer;
        out.push_back(make("timer.stop", s("Stop Timer"), running->title, "stop.fill", {"timer", "cancel"}, false,
                           [stop] {
                               if (stop) stop();
                           }));
    }
    return out;
}

Commands CommandCatalogue::quickActionCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.directory) return out;
    for (const QuickAction& action : sources.directory->quickActions()) {
        VantrelCommand c;
        c.id = s("quick.") + action.id;
        c.title = action.title;
        c.subtitle = info(action.tool).name;
        c.symbol = action.symbol;
        c.keywords = {info(action.tool).name};
        c.shortcut = action.shortcut;
        c.run = action.run;
        out.push_back(std::move(c));
    }
    return out;
}

Commands CommandCatalogue::captureCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::capture) || !sources.capture) return out;
    const CaptureCommandPort& p = *sources.capture;
    auto run = [](std::function<void()> f) {
        return [f] {
            if (f) f();
        };
    };
    out.push_back(make("capture.window", s("Capture Window"), s("Capture"), "macwindow", {"screenshot", "window"}, false,
                       run(p.captureWindow)));
    out.push_back(make("capture.screen", s("Capture Full Screen"), s("Capture"), "display", {"screenshot", "screen"},
                       false, run(p.captureScreen)));
    out.push_back(make("capture.scrolling", s("Scrolling Screenshot"), s("Capture"), "arrow.up.and.down.text.horizontal",
                       {"screenshot", "long", "page"}, false, run(p.scrolling)));
    out.push_back(make("capture.webpage", s("Capture a Webpage"), s("Capture"), "globe", {"screenshot", "website", "url"},
                       false, run(p.webpage)));
    out.push_back(make("capture.bar", s("Capture Bar"), s("Screenshot, record or scroll"), "rectangle.dashed",
                       {"screenshot", "record"}, false, run(p.bar)));
    out.push_back(make("capture.library", s("Capture Library"), s("Your screenshots and recordings"), "photo.stack",
                       {"screenshots", "recordings", "library"}, false, run(p.library)));
    return out;
}

// ---- keep awake, audio, snippets, clipboard ----

Commands CommandCatalogue::keepAwakeCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::keepAwake) || !sources.keepAwake) return out;
    const KeepAwakeSource& k = *sources.keepAwake;
    using Hold = KeepAwakeSource::Hold;
    if (call(k.isOn)) {
        auto turnOff = k.turnOff;
        out.push_back(make("awake.stop", s("Turn Off Keep Awake"), k.holdSummary ? k.holdSummary() : std::nullopt,
                           "cup.and.saucer", {"keep awake", "sleep", "caffeinate", "stop all"}, false, [turnOff] {
                               if (turnOff) turnOff();
                           }));
        const std::vector<Hold> holds = k.activeHolds ? k.activeHolds() : std::vector<Hold>{};
        if (holds.size() >= 2) {
            auto has = [&holds](Hold h) { return std::find(holds.begin(), holds.end(), h) != holds.end(); };
            if (has(Hold::manual)) {
                auto stop = k.stopManualSession;
                out.push_back(make("awake.stopManual", s("Stop Manual Session"), s("Keep Awake"), "cup.and.saucer",
                                   {"keep awake", "caffeinate"}, true, [stop] {
                                       if (stop) stop();
                                   }));
            }
            if (has(Hold::ai)) {
                auto stop = k.stopAIWatching;
                out.push_back(make("awake.stopAI", s("Stop Monitoring AI Sessions"), s("Keep Awake"), "cup.and.saucer",
                                   {"keep awake", "agent"}, true, [stop] {
                                       if (stop) stop();
                                   }));
            }
            if (has(Hold::apps)) {
                auto dismiss = k.dismissApps;
                out.push_back(make("awake.pauseApps", s("Pause App Rules"), s("Keep Awake"), "cup.and.saucer",
                                   {"keep awake", "apps"}, true, [dismiss] {
                                       if (dismiss) dismiss();
                                   }));
            }
        }
        return out;
    }
    auto start = k.startManual;
    const std::optional<int> defaultMinutes = k.defaultMinutes ? k.defaultMinutes() : std::nullopt;
    out.push_back(make("awake.on", s("Keep Awake"), s("Keep Awake"), "cup.and.saucer.fill",
                       {"caffeinate", "sleep", "awake"}, false, [start, defaultMinutes] {
                           if (start) start(defaultMinutes);
                       }));
    const std::pair<int, const char*> rows[] = {{30, "30 Minutes"}, {60, "1 Hour"}, {120, "2 Hours"}};
    for (const auto& [minutes, label] : rows) {
        const int m = minutes;
        VantrelCommand c = make("", s("Keep Awake for ") + s(label), s("Keep Awake"), "cup.and.saucer.fill",
                                {"caffeinate", "sleep"}, true, [start, m] {
                                    if (start) start(m);
                                });
        c.id = s("awake.") + QString::number(m);
        out.push_back(std::move(c));
    }
    return out;
}

Commands CommandCatalogue::audioCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::audioSwitcher) || !sources.audio) return out;
    const AudioCommandPort& a = *sources.audio;
    if (!call(a.isOn)) return out;
    const bool muted = call(a.micsAreMuted);
    auto toggle = a.toggleMicrophones;
    VantrelCommand mute = make("audio.muteAll", muted ? s("Unmute Microphones") : s("Mute All Microphones"),
                               s("Audio Control"), muted ? "mic.fill" : "mic.slash.fill",
                               {"mute", "microphone", "mic", "call", "silence"}, false, [toggle] {
                                   if (toggle) toggle();
                               });
    mute.shortcut = a.muteAllShortcut ? a.muteAllShortcut() : std::nullopt;
    out.push_back(std::move(mute));
    if (a.ownCommands) append(out, a.ownCommands());
    using Route = AudioCommandPort::Route;
    struct RouteRow {
        Route route;
        const char* word;
        const char* label;
        const char* symbol;
        QStringList keywords;
    };
    const RouteRow routes[] = {
        {Route::output, "output", "Output", "speaker.wave.2", {"output", "sound", "speakers", "headphones", "audio"}},
        {Route::input, "input", "Microphone", "mic", {"microphone", "input", "mic"}},
    };
    if (a.devices) {
        for (const RouteRow& row : routes) {
            const std::optional<QString> current = a.defaultUID ? a.defaultUID(row.route) : std::nullopt;
            for (const auto& device : a.devices(row.route)) {
                if (current && *current == device.uid) continue;
                QString title = s(row.label) + s(": ") + device.name;
                if (a.duplicateLabel)
                    if (auto label = a.duplicateLabel(device.uid)) title += s(" \u00B7 ") + *label;
                auto select = a.select;
                const Route route = row.route;
                const QString uid = device.uid;
                VantrelCommand c = make("", title, s("Audio Control"), row.symbol, row.keywords, true, [select, uid, route] {
                    if (select) select(uid, route);
                });
                c.id = s("audio.") + s(row.word) + u'.' + device.uid;
                out.push_back(std::move(c));
            }
        }
    }
    if (a.presets) {
        for (const auto& preset : a.presets()) {
            auto apply = a.applySetup;
            const QUuid id = preset.id;
            VantrelCommand c = make("", s("Sound Setup: ") + preset.name, s("Audio Control"), "slider.horizontal.3",
                                    {"sound", "audio", "setup"}, true, [apply, id] {
                                        if (apply) apply(id);
                                    });
            c.id = s("audio.setup.") + uuidText(preset.id);
            out.push_back(std::move(c));
        }
    }
    return out;
}

void CommandCatalogue::copySnippetToClipboard(const SnippetCommandPort::Snippet& snippet, const SnippetCommandPort& port) {
    if (port.needsPicker && port.needsPicker(snippet)) {
        if (port.openPicker) port.openPicker();
        return;
    }
    std::optional<QString> clipboard;
    if (port.usesClipboard && port.usesClipboard(snippet) && port.readClipboard) clipboard = port.readClipboard();
    if (!port.render || !port.write) return;
    port.write(port.render(snippet, clipboard));
    if (port.markUsed) port.markUsed(snippet.id);
}

Commands CommandCatalogue::snippetCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::textSnippets) || !sources.snippets || !sources.snippets->snippets) return out;
    QPointer<ToolReader> directory = sources.directory;
    const SnippetCommandPort port = *sources.snippets;
    for (const auto& snippet : port.snippets()) {
        if (!snippet.isEnabled) continue;
        const QString title = trimmedQuery(snippet.title).isEmpty() ? snippet.abbreviation : snippet.title;
        VantrelCommand c = make("", s("Copy Snippet: ") + title, snippet.abbreviation, "text.badge.plus",
                                {snippet.abbreviation, snippet.group, s("snippet"), firstCharacters(snippet.body, 60)},
                                true, [snippet, port, directory] {
                                    if (directory) copySnippetToClipboard(snippet, port);
                                });
        c.id = s("snippet.") + snippet.id.toString(QUuid::WithoutBraces);
        out.push_back(std::move(c));
    }
    return out;
}

Commands CommandCatalogue::clipboardCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.offers(ToolID::clipboardHistory) || !sources.clipboard) return out;
    const ClipboardCommandPort& p = *sources.clipboard;
    if (!call(p.isOn) || !p.items) return out;
    std::vector<ClipboardCommandPort::Item> items = p.items(40);
    if (items.size() > 40) items.resize(40);
    for (const auto& item : items) {
        auto copy = p.copy;
        const QUuid id = item.id;
        VantrelCommand c = make("", s("Copy: ") + firstCharacters(item.preview, 60), s("Clipboard History"),
                                "doc.on.clipboard", {"clipboard", "paste"}, true, [copy, id] {
                                    if (copy) copy(id);
                                });
        c.id = s("clip.") + uuidText(item.id);
        out.push_back(std::move(c));
    }
    return out;
}

// ---- battery, displays, sharing, windows, menu bar ----

Commands CommandCatalogue::batteryDisplayWindowCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.directory) return out;
    if (sources.directory->hasBattery() && sources.offers(ToolID::batteryCare) && sources.battery) {
        const BatteryCommandPort& b = *sources.battery;
        if (call(b.topUpSet)) {
            auto cancel = b.cancelTopUp;
            out.push_back(make("battery.cancelTopUp", s("Stop Topping Up"), s("Battery Care"), "battery.75percent",
                               {"battery", "charge"}, false, [cancel] {
                                   if (cancel) cancel();
                               }));
        } else {
            auto topUp = b.topUp;
            out.push_back(make("battery.topUp", s("Top Up Battery to 100%"), s("Battery Care"), "battery.100percent.bolt",
                               {"battery", "charge", "full"}, false, [topUp] {
                                   if (topUp) topUp();
                               }));
        }
    }
    if (sources.offers(ToolID::displayControl) && sources.display) {
        auto identify = sources.display->identifyDisplays;
        out.push_back(make("display.identify", s("Identify Displays"), s("Display Control"), "display.2",
                           {"display", "monitor", "screen"}, false, [identify] {
                               if (identify) identify();
                           }));
    }
    if (sources.offers(ToolID::screenShareShield) && sources.shield) {
        auto setSection = sources.shield->setSection;
        auto open = openPage(sources, ToolID::screenShareShield);
        auto shieldRun = [setSection, open](const char* section) {
            return [setSection, open, section] {
                if (setSection) setSection(s(section));
                open();
            };
        };
        out.push_back(make("shield.choose", s("Choose Windows to Share"), s("Screen Share Shield"),
                           "rectangle.inset.filled.and.person.filled", {"share", "screen", "meeting", "zoom"}, false,
                           shieldRun("shareWindow")));
        out.push_back(make("shield.prepare", s("Prepare Desktop for Sharing"), s("Screen Share Shield"), "eye.slash",
                           {"share", "hide", "private", "meeting"}, false, shieldRun("prepareDesktop")));
    }
    if (sources.offers(ToolID::windowSnapping) && sources.windowSnapping) {
        const WindowSnappingCommandPort& w = *sources.windowSnapping;
        if (call(w.isOn) && call(w.hasAccess)) {
            auto toggle = w.toggleFocusDim;
            VantrelCommand c = make("snap.focusDim", call(w.focusDimOn) ? s("Turn Off Focus Dim") : s("Turn On Focus Dim"),
                                    s("Window Manager"), "circle.lefthalf.filled", {"focus", "dim", "darken", "windows"},
                                    false, [toggle] {
                                        if (toggle) toggle();
                                    });
            c.shortcut = w.focusDimShortcut ? w.focusDimShortcut() : std::nullopt;
            out.push_back(std::move(c));
        }
        if (w.layouts) {
            for (const auto& layout : w.layouts()) {
                auto apply = w.applyLayout;
                const QUuid id = layout.id;
                VantrelCommand c = make("", s("Apply Layout: ") + layout.name, s("Window Manager"), "rectangle.split.2x1",
                                        {"windows", "layout"}, true, [apply, id] {
                                            if (apply) apply(id);
                                        });
                c.id = s("layout.") + uuidText(layout.id);
                out.push_back(std::move(c));
            }
        }
    }
    if (sources.offers(ToolID::menuBarOrganizer) && sources.menuBarOrganizer && call(sources.menuBarOrganizer->isOn)) {
        auto showAll = sources.menuBarOrganizer->showAll;
        out.push_back(make("menubar.showAll", s("Show All Menu Bar Items"), s("Menu Bar Organizer"), "menubar.rectangle",
                           {"menu bar", "hidden", "icons"}, false, [showAll] {
                               if (showAll) showAll();
                           }));
    }
    return out;
}

// ---- tool switches and actions ----

Commands CommandCatalogue::toggleCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.directory) return out;
    for (ToolID tool : sources.directory->visibleTools()) {
        const std::optional<bool> state = sources.directory->isOn(tool);
        if (!state) continue;
        const bool on = *state;
        ToolID page = tool;
        if (tool == ToolID::windowSnapping || tool == ToolID::scrollingWindows) page = ToolID::windowManager;
        if (tool == ToolID::mouseFixes || tool == ToolID::cursorSpotlight) page = ToolID::mouseAndCursor;
        QStringList keywords{"turn"};
        keywords << (on ? QStringList{"off", "disable", "stop"} : QStringList{"on", "enable", "start"});
        if (tool == ToolID::hyperKey) keywords << s("Hyper Key");
        if (tool == ToolID::audioSwitcher) keywords << s("Audio Switcher");
        QPointer<ToolReader> directory = sources.directory;
        VantrelCommand c;
        c.id = s("toggle.") + rawValue(tool);
        c.title = (on ? s("Turn Off ") : s("Turn On ")) + info(tool).name;
        c.subtitle = info(page).name;
        c.symbol = info(tool).symbol;
        c.keywords = keywords;
        c.onlyWhenSearched = true;
        c.run = [directory, on, tool] {
            if (directory) directory->setOn(!on, tool);
        };
        out.push_back(std::move(c));
    }
    return out;
}

namespace {

bool pausedNow(const std::function<std::optional<QDateTime>()>& pausedUntil, const QDateTime& now) {
    const auto until = pausedUntil ? pausedUntil() : std::nullopt;
    return until && *until > now;
}

} // namespace

Commands CommandCatalogue::toolActionCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.directory) return out;
    const QDateTime now = sources.now ? sources.now() : QDateTime::currentDateTimeUtc();

    if (sources.offers(ToolID::diskCleanup) && sources.diskCleanup) {
        auto open = openPage(sources, ToolID::diskCleanup);
        auto scan = sources.diskCleanup->forceScan;
        out.push_back(make("disk.scan", s("Scan Disk"), s("Disk Cleanup"), "trash",
                           {"disk", "storage", "space", "clean", "free up"}, false, [open, scan] {
                               open();
                               if (scan) scan();
                           }));
    }
    if (sources.offers(ToolID::fileConverter) && sources.fileConverter) {
        auto open = openPage(sources, ToolID::fileConverter);
        auto choose = sources.fileConverter->chooseFiles;
        out.push_back(make("converter.choose", s("Convert Files\u2026"), s("File Converter"), "arrow.triangle.2.circlepath",
                           {"convert", "format", "jpg", "png", "pdf", "mp4", "mp3", "heic"}, false, [open, choose] {
                               open();
                               if (choose) choose();
                           }));
    }
    if (sources.offers(ToolID::menuBarStats) && sources.menuBarStats && call(sources.menuBarStats->isOn)) {
        auto port = *sources.menuBarStats;
        out.push_back(make("stats.show", s("Show Stats"), s("Menu Bar Stats"), "gauge.with.dots.needle.33percent",
                           {"cpu", "memory", "network", "temperature", "activity"}, false, [port] {
                               if (call(port.isOn) && port.showPopover) port.showPopover();
                           }));
    }
    bool calendarAdded = false;
    if (sources.offers(ToolID::menuBarCalendar) && sources.menuBarCalendar && call(sources.menuBarCalendar->isOn)) {
        auto port = *sources.menuBarCalendar;
        out.push_back(make("calendar.show", s("Show Calendar"), s("Menu Bar Calendar"), "calendar",
                           {"month", "date", "events", "clocks"}, false, [port] {
                               if (port.togglePopover) port.togglePopover();
                           }));
        out.push_back(make("calendar.join", s("Join Next Meeting"), s("Menu Bar Calendar"), "video",
                           {"meeting", "call", "zoom", "meet", "teams"}, false, [port] {
                               if (port.joinNextMeeting) port.joinNextMeeting();
                           }));
        calendarAdded = true;
    }
    const bool hubOn = sources.offers(ToolID::notchHub) && sources.notchHub && call(sources.notchHub->isOn);
    if ((calendarAdded || hubOn) && sources.calendarService && call(sources.calendarService->hasFullAccess) &&
        sources.calendarService->hasGoogleAccount && !sources.calendarService->hasGoogleAccount()) {
        auto open = sources.calendarService->openInternetAccounts;
        out.push_back(make("calendar.connectGoogle", s("Connect Google Calendar"), s("Internet Accounts"), "globe",
                           {"google", "gmail", "calendar", "account", "workspace"}, false, [open] {
                               if (open) open();
                           }));
    }
    if (sources.offers(ToolID::windowManager) && sources.windowSnapping && sources.windowSnapping->showDisplaysSection) {
        auto section = sources.windowSnapping->showDisplaysSection;
        auto open = openPage(sources, ToolID::windowManager);
        out.push_back(make("windowManager.displays", s("Choose Display Modes"), s("Window Manager"), "macwindow.on.rectangle",
                           {"windows", "displays", "snapping", "scrolling", "strip", "monitor"}, false, [section, open] {
                               section();
                               open();
                           }));
    }
    if (sources.offers(ToolID::scrollingWindows) && sources.scrollingWindows && call(sources.scrollingWindows->isOn)) {
        auto port = *sources.scrollingWindows;
        out.push_back(make("strip.overview", s("Strip Overview"), s("Window Manager"), "rectangle.split.3x1",
                           {"windows", "strip", "overview"}, false, [port] {
                               if (call(port.isActive) && port.toggleOverview) port.toggleOverview();
                           }));
        out.push_back(make("strip.search", s("Find a Window on the Strip"), s("Window Manager"), "magnifyingglass",
                           {"windows", "strip", "find"}, false, [port] {
                               if (call(port.isActive) && port.toggleSearch) port.toggleSearch();
                           }));
    }
    if (sources.offers(ToolID::windowSwitcher) && sources.windowSwitcher && call(sources.windowSwitcher->isOn)) {
        auto port = *sources.windowSwitcher;
        out.push_back(make("switcher.open", s("Switch to a Window"), s("Window Switcher"), "rectangle.stack",
                           {"windows", "switch", "alt tab"}, false, [port] {
                               if (call(port.isOn) && !call(port.isOpen) && port.openPicker) port.openPicker();
                           }));
    }
    if (sources.offers(ToolID::autoQuit) && sources.autoQuit && call(sources.autoQuit->isOn)) {
        auto port = *sources.autoQuit;
        if (call(port.isPaused))
            out.push_back(make("autoquit.resume", s("Resume Auto Quit"), s("Auto Quit"), "play.fill",
                               {"auto quit", "resume"}, false, [port] {
                                   if (port.resume) port.resume();
                               }));
        else
            out.push_back(make("autoquit.pause", s("Pause Auto Quit for 1 Hour"), s("Auto Quit"), "pause.fill",
                               {"auto quit", "pause"}, false, [port] {
                                   if (port.pause) port.pause(60);
                               }));
    }
    if (sources.offers(ToolID::mouseAndCursor) && sources.mouseFixes && sources.mouseFixes->showScrollingSection) {
        auto section = sources.mouseFixes->showScrollingSection;
        auto open = openPage(sources, ToolID::mouseAndCursor);
        out.push_back(make("mouseAndCursor.test", s("Try Scrolling"), s("Mouse & Cursor"), "computermouse",
                           {"mouse", "scroll", "scrolling", "smooth", "direction", "wheel", "test"}, false,
                           [section, open] {
                               section();
                               open();
                           }));
    }
    if (sources.offers(ToolID::mouseFixes) && sources.mouseFixes && call(sources.mouseFixes->isOn)) {
        auto port = *sources.mouseFixes;
        if (pausedNow(port.pausedUntil, now))
            out.push_back(make("mouse.resume", s("Resume Mouse Fixes"), s("Mouse & Cursor"), "play.fill",
                               {"scroll", "mouse"}, false, [port] {
                                   if (port.resume) port.resume();
                               }));
        else
            out.push_back(make("mouse.pause", s("Pause Mouse Fixes for 1 Hour"), s("Mouse & Cursor"), "pause.fill",
                               {"scroll", "mouse"}, true, [port] {
                                   if (port.pause) port.pause(60);
                               }));
    }
    if (sources.offers(ToolID::middleClick) && sources.directory->hasTrackpad() && sources.middleClick &&
        call(sources.middleClick->isOn)) {
        auto port = *sources.middleClick;
        if (pausedNow(port.pausedUntil, now))
            out.push_back(make("middle.resume", s("Resume Middle Click"), s("Middle Click"), "play.fill",
                               {"trackpad", "middle"}, false, [port] {
                                   if (port.resume) port.resume();
                               }));
        else
            out.push_back(make("middle.pause", s("Pause Middle Click for 1 Hour"), s("Middle Click"), "pause.fill",
                               {"trackpad", "middle"}, true, [port] {
                                   if (port.pause) port.pause(60);
                               }));
    }
    if (sources.offers(ToolID::shortcutCheatSheet) && sources.cheatSheet) {
        auto open = sources.cheatSheet->openPinnedSheet;
        out.push_back(make("cheatsheet.open", s("Show Shortcut Cheat Sheet"), s("Shortcut Cheat Sheet"),
                           "list.bullet.rectangle", {"shortcuts", "keys", "menu"}, false, [open] {
                               if (open) open();
                           }));
    }
    if (sources.offers(ToolID::cursorSpotlight) && sources.cursorSpotlight && call(sources.cursorSpotlight->isOn)) {
        auto next = sources.cursorSpotlight->nextMode;
        out.push_back(make("spotlight.mode", s("Next Spotlight Mode"), s("Mouse & Cursor"), "cursorarrow.rays",
                           {"halo", "spotlight", "clicks", "pointer"}, true, [next] {
                               if (next) next();
                           }));
    }
    if (sources.offers(ToolID::widgetDock) && sources.widgetDock) {
        auto port = *sources.widgetDock;
        const bool on = call(port.isOn);
        VantrelCommand show = make("dock.show", s("Show Widget Dock"), s("Widget Dock"), "dock.rectangle",
                                   {"dock", "widgets", "bar", "bottom"}, false, [port] {
                                       if (port.show) port.show();
                                   });
        if (on && port.shortcut) show.shortcut = port.shortcut();
        out.push_back(std::move(show));
        const QStringList widgets = on && port.widgets ? port.widgets() : QStringList{};
        if (widgets.contains(s("notes")))
            out.push_back(make("dock.note", s("Add a Note"), s("Widget Dock"), "note.text",
                               {"note", "notes", "todo", "to-do", "checklist", "write"}, false, [port] {
                                   if (call(port.isOn) && port.openNotes) port.openNotes();
                               }));
        if (widgets.contains(s("breakReminder")))
            out.push_back(make("dock.break", s("Take a Break Now"), s("Widget Dock"), "figure.walk",
                               {"break", "rest", "eyes", "pause", "water"}, false, [port] {
                                   if (port.takeBreakNow) port.takeBreakNow();
                               }));
    }
    if (sources.offers(ToolID::appHotkeys) && sources.appHotkeys && sources.appHotkeys->bindings) {
        auto perform = sources.appHotkeys->perform;
        for (const auto& binding : sources.appHotkeys->bindings()) {
            if (!binding.isEnabled) continue;
            const QUuid id = binding.id;
            VantrelCommand c = make("", s("Open ") + binding.name, s("App Shortcuts"), "arrow.up.forward.app",
                                    {"app", "open"}, true, [perform, id] {
                                        if (perform) perform(id);
                                    });
            c.id = s("appshortcut.") + uuidText(binding.id);
            c.shortcut = binding.shortcut;
            out.push_back(std::move(c));
        }
    }
    return out;
}

Commands CommandCatalogue::settingsCommands(const CommandSources& sources) {
    Commands out;
    if (!sources.directory) return out;
    for (ToolID tool : sources.directory->visibleTools()) {
        QStringList keywords{"settings", "open", "preferences"};
        if (tool == ToolID::hyperKey) keywords << s("Hyper Key");
        if (tool == ToolID::audioSwitcher) keywords << s("Audio Switcher");
        VantrelCommand c;
        c.id = s("settings.") + rawValue(tool);
        c.title = info(tool).name + s(" Settings");
        c.subtitle = s("Open in Vantrel");
        c.symbol = info(tool).symbol;
        c.keywords = keywords;
        c.run = openPage(sources, tool);
        out.push_back(std::move(c));
    }
    return out;
}

// ---- hub sections ----

namespace {
struct SectionName {
    HubSection section;
    const char* raw;
    const char* symbol;
};
constexpr SectionName kSections[] = {
    {HubSection::music, "music", "music.note"},
    {HubSection::files, "files", "tray.full"},
    {HubSection::calendar, "calendar", "calendar"},
    {HubSection::timers, "timers", "timer"},
    {HubSection::ai, "ai", "sparkles"},
    {HubSection::screenTime, "screenTime", "hourglass"},
    {HubSection::clipboard, "clipboard", "doc.on.clipboard"},
    {HubSection::snippets, "snippets", "text.badge.plus"},
    {HubSection::colours, "colours", "eyedropper"},
    {HubSection::stats, "stats", "gauge.with.dots.needle.33percent"},
    {HubSection::sound, "sound", "speaker.wave.2"},
    {HubSection::displays, "displays", "display"},
    {HubSection::battery, "battery", "battery.100"},
    {HubSection::devices, "devices", "headphones"},
    {HubSection::reminders, "reminders", "checklist"},
    {HubSection::mirror, "mirror", "camera"},
};
} // namespace

QString rawValue(HubSection section) { return QString::fromLatin1(kSections[int(section)].raw); }

QString symbol(HubSection section) { return QString::fromLatin1(kSections[int(section)].symbol); }

std::optional<HubSection> hubSectionFromRawValue(const QString& raw) {
    for (const auto& entry : kSections)
        if (raw == QLatin1String(entry.raw)) return entry.section;
    return std::nullopt;
}

} // namespace vantrel
