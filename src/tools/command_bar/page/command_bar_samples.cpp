#include "tools/command_bar/page/command_bar_samples.h"

#include "kit/base/text_folding.h"
#include "tools/command_bar/catalogue/command_catalogue.h"
#include "tools/command_bar/catalogue/duration_parser.h"

#include <algorithm>

namespace vantrel {

namespace {

using Icon = CommandBarSample::Icon;
using Source = CommandBarSample::Source;

Icon app(const char* id, const char* fallback) { return {Icon::Kind::app, QString::fromUtf8(id), QString::fromUtf8(fallback)}; }
Icon symbol(const char* name) { return {Icon::Kind::symbol, QString::fromUtf8(name), {}}; }
Icon file(const char* type) { return {Icon::Kind::file, QString::fromUtf8(type), {}}; }

CommandBarSample sample(const char* id, const QString& title, const QString& subtitle, QStringList keywords, Icon icon,
                        Source source) {
    return {QString::fromUtf8(id), title, subtitle, std::move(keywords), std::move(icon), source};
}

QString u(const char* text) { return QString::fromUtf8(text); }

} // namespace

const std::vector<CommandBarSample>& CommandBarSample::commandSamples() {
    static const std::vector<CommandBarSample> list = {
        sample("app.safari", u("Safari"), u("Application"), {}, app("com.apple.Safari", "safari.fill"), Source::apps),
        sample("timer.pomodoro", u("Start Pomodoro"), u("25 minutes of focus, then a 5-minute break"),
               {"focus", "pomodoro", "work", "timer"}, symbol("timer"), Source::always),
        sample("audio.output", u("Output: AirPods"), u("Audio Control"), {"output", "sound", "speakers", "headphones", "audio"},
               symbol("speaker.wave.2"), Source::sound),
        sample("settings.snapping", u("Window Snapping Settings"), u("Opens Window Manager at Snapping"),
               {"settings", "open", "preferences"}, symbol("rectangle.split.2x1"), Source::always),
        sample("panel.ai", u("AI Agents"), u("Show in the notch"),
               {"panel", "show", "notch", "claude", "codex", "agents", "limits", "usage"}, symbol("sparkles"), Source::notch),
        sample("dock.show", u("Show Widget Dock"), u("Widget Dock"), {"dock", "widgets", "bar", "bottom"},
               symbol("dock.rectangle"), Source::always),
        sample("app.mail", u("Mail"), u("Application"), {}, app("com.apple.mail", "envelope.fill"), Source::apps),
        sample("app.terminal", u("Terminal"), u("Application"), {}, app("com.apple.Terminal", "terminal.fill"), Source::apps),
        sample("audio.muteAll", u("Mute All Microphones"), u("Audio Control"), {"mute", "microphone", "mic", "call", "silence"},
               symbol("mic.slash.fill"), Source::sound),
        sample("snippet.signature", u("Copy Snippet: Signature"), u("sig"), {"sig", "snippet"}, symbol("text.badge.plus"),
               Source::snippets),
        sample("clip.1", u("Copy: Meet at 10:30, room 4"), u("Clipboard History"), {"clipboard", "paste"},
               symbol("doc.on.clipboard"), Source::clipboard),
        sample("clip.2", u("Copy: vantrel.app/notes"), u("Clipboard History"), {"clipboard", "paste"},
               symbol("doc.on.clipboard"), Source::clipboard),
        sample("display.identify", u("Identify Displays"), u("Display Control"), {"display", "monitor", "screen"},
               symbol("display.2"), Source::always),
    };
    return list;
}

const std::vector<CommandBarSample>& CommandBarSample::fileSamples() {
    static const std::vector<CommandBarSample> list = {
        sample("file.invoice", u("March Invoice.pdf"), u("Text inside \u00B7 Downloads"),
               {"pdfs", "in", "downloads", "from", "this", "month"}, file("com.adobe.pdf"), Source::files),
        sample("file.screenshot", u("Screenshot 14.png"),
               u("In the picture: \u201C\u2026meeting notes for Thursday\u2026\u201D \u00B7 Desktop"),
               {"meeting", "notes", "thursday"}, file("public.png"), Source::files),
        sample("file.photo", u("IMG_2041.jpg"), u("Shows: beach \u00B7 Documents"), {"beach", "sea", "holiday"},
               file("public.jpeg"), Source::files),
    };
    return list;
}

std::vector<CommandBarSample> CommandBarSample::typedSamples(const QString& q) {
    std::vector<CommandBarSample> out;
    auto timer = [](double seconds) {
        return sample("dynamic.timer", u("Start a Timer for ") + DurationParser::label(seconds), u("Timers"), {},
                      symbol("timer"), Source::always);
    };
    bool addedTimer = false;
    if (auto seconds = DurationParser::seconds(q)) {
        out.push_back(timer(*seconds));
        addedTimer = true;
    }
    if (auto split = DurationParser::split(q)) {
        const QString w = foldForSearch(split->first);
        static const QStringList timerWords{"timer", "countdown", "remind", "t"};
        static const QStringList awakeWords{"awake", "keep awake", "caffeinate", "coffee"};
        if (!addedTimer &&
            std::any_of(timerWords.begin(), timerWords.end(), [&](const QString& t) { return t.startsWith(w) || w.startsWith(t); }))
            out.push_back(timer(split->second));
        if (std::any_of(awakeWords.begin(), awakeWords.end(), [&](const QString& a) { return a.startsWith(w); }))
            out.push_back(sample("dynamic.awake", u("Keep Awake for ") + DurationParser::label(split->second), u("Keep Awake"),
                                 {}, symbol("cup.and.saucer.fill"), Source::always));
    }
    const QString lower = q.toLower();
    for (const char* prefix : {"note ", "add note ", "add a note "}) {
        if (!lower.startsWith(QLatin1String(prefix))) continue;
        const QString text = q.mid(qsizetype(qstrlen(prefix))).trimmed();
        if (!text.isEmpty())
            out.push_back(sample("dynamic.note", u("Add Note: ") + text, u("Widget Dock \u00B7 Notes"), {}, symbol("note.text"),
                                 Source::always));
        break;
    }
    return out;
}

namespace CommandBarPreview {

namespace {
bool kept(const CommandBarSample& s, const CommandBarSettings& settings) {
    switch (s.source) {
    case Source::always: return true;
    case Source::apps: return settings.findsApps;
    case Source::snippets: return settings.findsSnippets;
    case Source::clipboard: return settings.findsClipboard;
    case Source::sound: return settings.findsAudioDevices;
    case Source::notch: return settings.findsNotchPanels;
    case Source::files: return settings.findsFiles;
    }
    return false;
}
} // namespace

std::vector<CommandBarSample> ranked(const std::vector<CommandBarSample>& samples, const QString& q) {
    std::vector<std::pair<int, const CommandBarSample*>> scored;
    for (const auto& s : samples)
        if (auto score = CommandCatalogue::matchScore(s.title, s.keywords, q, 0)) scored.emplace_back(*score, &s);
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CommandBarSample> out;
    for (const auto& [score, s] : scored) out.push_back(*s);
    return out;
}

SampleList sampleResults(const QString& query, const CommandBarSettings& settings) {
    std::vector<CommandBarSample> base;
    for (const auto& s : CommandBarSample::commandSamples())
        if (kept(s, settings)) base.push_back(s);
    const QString q = CommandCatalogue::trimmedQuery(query);
    SampleList result;
    if (q.isEmpty()) {
        base.resize(std::min<std::size_t>(base.size(), 6));
        result.samples = base;
        return result;
    }
    std::vector<CommandBarSample> list = CommandBarSample::typedSamples(q);
    for (auto& s : ranked(base, q)) list.push_back(std::move(s));
    std::vector<CommandBarSample> files;
    if (q.size() >= 2) files = ranked(CommandBarSample::fileSamples(), q);
    if (settings.findsFiles) {
        const std::size_t room = 9 - std::min<std::size_t>(files.size(), 9);
        list.resize(std::min(list.size(), room));
        for (auto& f : files) list.push_back(std::move(f));
    } else {
        list.resize(std::min<std::size_t>(list.size(), 9));
        result.filesHidden = !files.empty();
    }
    result.samples = std::move(list);
    return result;
}

QString chooseNote(const CommandBarSample& sample) {
    if (sample.source == Source::files)
        return u("The real Command Bar would open \u201C") + sample.title + u("\u201D. Nothing opens here.");
    return u("The real Command Bar would run \u201C") + sample.title + u("\u201D. Nothing runs here.");
}

QString groupTitle(const QString& query) {
    return CommandCatalogue::trimmedQuery(query).isEmpty() ? u("Suggestions") : u("Results");
}

} // namespace CommandBarPreview

} // namespace vantrel
