#include "kit/catalog/release_note.h"

namespace vantrel {

const std::vector<ReleaseNote>& ReleaseNote::all() {
    static const std::vector<ReleaseNote> notes{
        ReleaseNote{
            QStringLiteral("1.1"),
            QDate(2026, 12, 4),
            QStringLiteral("Widget Dock, and files in the Command Bar"),
            {
                QString::fromUtf8("Widget Dock is a bar at the bottom of the screen with what's live now "
                                  "and the tools you pinned in Notch Hub. Rest the pointer on the bottom "
                                  "edge to bring it up."),
                QString::fromUtf8("Two widgets live in it: Notes, for quick notes and a checklist, and a "
                                  "Break Reminder that counts only the time you use your Mac."),
                QString::fromUtf8("It sits above the macOS Dock and never hides, moves or changes it. "
                                  "It's off until you turn it on."),
                QString::fromUtf8("Find files from the Command Bar: turn on Find files in its Settings, "
                                  "then type a name, words from inside a document, or \u201Cpdfs in "
                                  "downloads this month\u201D."),
                QString::fromUtf8("Screenshots, photos of paper and scanned PDFs are found by the words "
                                  "in them, and photos by what they show, like \u201Cbeach\u201D."),
                QString::fromUtf8("Return opens the file and \u2318Return shows it in Finder. It looks "
                                  "only in the folders you choose, and nothing leaves your Mac."),
            },
            {ToolID::widgetDock},
        },
        ReleaseNote{
            QStringLiteral("1.0"),
            QDate(2026, 11, 21),
            QStringLiteral("Your Mac, one layer smarter"),
            {
                QString::fromUtf8("One layer on top of macOS that sees, moves, keeps and cares for you, "
                                  "with tools that work as one."),
                QString::fromUtf8("Reach everything the same three ways: \u2303\u2325\u2318Space for the "
                                  "Command Bar, the notch, and Vantrel's menu."),
                QString::fromUtf8("Overview shows every tool at a glance, with anything that needs you "
                                  "first."),
                QString::fromUtf8("Permissions, Keyboard Shortcuts and General gather what's spread across "
                                  "the tools into one place."),
                QString::fromUtf8("Command Bar opens any app or runs anything Vantrel can do, and AI "
                                  "agents can use every tool through the vantrel command and MCP, only as "
                                  "far as you allow."),
                QString::fromUtf8("Everything runs on your Mac. Nothing you capture, copy or type is sent "
                                  "anywhere."),
            },
            {},
        },
    };
    return notes;
}

std::set<ToolID> ReleaseNote::recentNewTools(const QDateTime& now, const QTimeZone& zone) {
    const QDateTime cutoff = now.addSecs(-2'592'000);
    std::set<ToolID> out;
    for (const ReleaseNote& note : all()) {
        // A day that is no date counts as the distant past.
        if (!note.date.isValid()) continue;
        const QDateTime released = note.date.startOfDay(zone);
        if (!released.isValid() || released <= cutoff) continue;
        out.insert(note.newTools.begin(), note.newTools.end());
    }
    return out;
}

} // namespace vantrel
