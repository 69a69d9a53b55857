#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <set>
#include <vector>

#include "kit/catalog/tool_id.h"

namespace vantrel {

// One release's notes for the About page; identified by its version.
struct ReleaseNote {
    QString version;
    QDate date; // a calendar day: no time, no zone
    QString title;
    QStringList items;
    std::vector<ToolID> newTools;

    const QString& id() const { return version; }

    // Every release, newest first.
    static const std::vector<ReleaseNote>& all();

    // Tools added by releases dated (midnight in `zone`) within the 30 days
    // before `now`. Callers pass the clock's now.
    static std::set<ToolID> recentNewTools(const QDateTime& now,
                                           const QTimeZone& zone = QTimeZone::systemTimeZone());
};

} // namespace vantrel
