#include "tools/clipboard_history/page/clipboard_sample.h"

#include "kit/base/text_folding.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"
#include "tools/clipboard_history/picker/clip_picker_session.h"

#include <QStringList>

namespace vantrel {

const std::vector<ClipboardSample>& ClipboardSample::samples() {
    using K = ClipItem::Kind;
    static const std::vector<ClipboardSample> list{
        {"text", K::text, "Meeting moved to 10:30, room 4", QString::fromUtf8("Text \u00B7 30 characters"), "Just now",
         std::nullopt, {}, std::nullopt},
        {"link", K::link, "https://example.org", QString::fromUtf8("Link \u00B7 19 characters"), "2 minutes ago", std::nullopt,
         {}, std::nullopt},
        {"image", K::image, "Invoice 1042, total due 240.00",
         QString::fromUtf8("Image \u00B7 1280 \u00D7 720 \u00B7 Has text"), "5 minutes ago", std::nullopt,
         "screenshot picture invoice total", std::nullopt},
        {"files", K::files, "Project brief.pdf", "File", "12 minutes ago", std::nullopt, "pdf document",
         QStringLiteral("application/pdf")},
        {"rich", K::richText, "Quarterly summary: sales up, costs steady", QString::fromUtf8("Rich Text \u00B7 412 characters"),
         "1 hour ago", std::nullopt, "formatted", std::nullopt},
        {"pinned", K::text, "Kind regards, Ana", QString::fromUtf8("Text \u00B7 17 characters"), "Yesterday",
         QStringLiteral("Pinned"), "signature", std::nullopt},
    };
    return list;
}

std::vector<ClipboardSample> ClipboardSample::matching(const QString& query, ClipSearch::Filter filter) {
    const QStringList words = foldForSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<ClipboardSample> out;
    for (const ClipboardSample& sample : samples()) {
        bool passes = false;
        switch (filter) {
        case ClipSearch::Filter::all: passes = true; break;
        case ClipSearch::Filter::text: passes = sample.kind == ClipItem::Kind::text || sample.kind == ClipItem::Kind::richText; break;
        case ClipSearch::Filter::links: passes = sample.kind == ClipItem::Kind::link; break;
        case ClipSearch::Filter::images: passes = sample.kind == ClipItem::Kind::image; break;
        case ClipSearch::Filter::files: passes = sample.kind == ClipItem::Kind::files; break;
        case ClipSearch::Filter::pinned: passes = sample.board.has_value(); break;
        }
        if (!passes) continue;
        const QString text = foldForSearch(sample.title + QLatin1Char(' ') + sample.words + QLatin1Char(' ') + sample.board.value_or(QString()));
        if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); })) out.push_back(sample);
    }
    return out;
}

QString ClipboardSample::accessibilityText() const {
    QString word;
    switch (kind) {
    case ClipItem::Kind::text: word = QStringLiteral("Text"); break;
    case ClipItem::Kind::richText: word = QStringLiteral("Rich Text"); break;
    case ClipItem::Kind::link: word = QStringLiteral("Link"); break;
    case ClipItem::Kind::image: word = QStringLiteral("Image"); break;
    case ClipItem::Kind::files: word = QStringLiteral("Files"); break;
    }
    QString text = QStringLiteral("Sample ") + word + QStringLiteral(": ") + title + QStringLiteral(", ") + age;
    if (board) text += QStringLiteral(", pinned in ") + *board;
    return text;
}

namespace ClipboardSampleText {

QString empty(const QString& query, ClipSearch::Filter filter) {
    // Spaces and tabs only: a line break typed into the field stays.
    qsizetype from = 0, to = query.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(query[from])) ++from;
    while (to > from && blank(query[to - 1])) --to;
    const QString trimmed = query.mid(from, to - from);
    QString text = trimmed.isEmpty() ? QStringLiteral("No sample copies")
                                     : QString::fromUtf8("No sample matches \u201C") + trimmed + QString::fromUtf8("\u201D");
    if (filter != ClipSearch::Filter::all) text += QStringLiteral(" in ") + filterLabel(filter);
    return text + QLatin1Char('.');
}

QString hints(const ClipboardSettings& settings) {
    QString text = QString::fromUtf8("\u2191 \u2193 choose \u00B7 ") +
                   (settings.pastesDirectly ? QStringLiteral("Return pastes") : QStringLiteral("Return copies")) +
                   QString::fromUtf8(" \u00B7 \u2318Y previews");
    if (settings.showsNumbers) text += QString::fromUtf8(" \u00B7 \u23181\u2013\u23189 paste a result");
    return text;
}

QString note(const ClipboardSettings& settings, const ClipboardSample& chosen) {
    return QStringLiteral("The real picker would ") + (settings.pastesDirectly ? QStringLiteral("paste") : QStringLiteral("copy")) +
           QString::fromUtf8(" \u201C") + chosen.title + QString::fromUtf8("\u201D. Nothing happens here.");
}

QString caption(const ClipboardSettings& settings) {
    const auto shortcut = settings.effectiveShortcut();
    return QStringLiteral("A sample with made-up copies: your clipboard isn't read, changed or pasted from here. Your own "
                          "history opens over your apps: use ") +
           (shortcut ? QStringLiteral("Open History or ") + shortcut->displayString() : QStringLiteral("Open History")) +
           QLatin1Char('.');
}

std::optional<int> step(int selection, int count, int by) {
    if (count <= 0) return std::nullopt;
    const int current = std::min(selection, count - 1);
    return ((current + by) % count + count) % count;
}

} // namespace ClipboardSampleText

} // namespace vantrel
