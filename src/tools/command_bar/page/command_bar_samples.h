#pragma once

// The made-up results of the Command Bar page's sample, and what the sample
// shows for a query. Nothing here runs or reads anything.

#include "tools/command_bar/bar/command_bar_settings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vantrel {

struct CommandBarSample {
    struct Icon {
        enum class Kind : std::uint8_t { app, symbol, file };
        Kind kind = Kind::symbol;
        QString value;    // bundle id, symbol name or content type
        QString fallback; // symbol for an app the system doesn't know
    };
    enum class Source : std::uint8_t { always, apps, snippets, clipboard, sound, notch, files };

    QString id;
    QString title;
    QString subtitle;
    QStringList keywords;
    Icon icon;
    Source source = Source::always;

    static const std::vector<CommandBarSample>& commandSamples();
    static const std::vector<CommandBarSample>& fileSamples();
    static std::vector<CommandBarSample> typedSamples(const QString& trimmedQuery);
};

namespace CommandBarPreview {

struct SampleList {
    std::vector<CommandBarSample> samples;
    bool filesHidden = false;
};
SampleList sampleResults(const QString& query, const CommandBarSettings& settings);
std::vector<CommandBarSample> ranked(const std::vector<CommandBarSample>& samples, const QString& trimmedQuery);
// The footer's note after choosing a row.
QString chooseNote(const CommandBarSample& sample);
// "Suggestions" for an empty query, else "Results".
QString groupTitle(const QString& query);

} // namespace CommandBarPreview

} // namespace vantrel
