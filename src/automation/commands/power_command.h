#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

struct CommandContext;

// `vantrel power wait …` and `vantrel power keep-awake …`.
int runPowerCommand(const QStringList& words, const CommandContext& context);

// The word right after the first `name`; none when `name` is missing or last.
std::optional<QString> optionValue(const QString& name, const QStringList& words);

} // namespace vantrel
