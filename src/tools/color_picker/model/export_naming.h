#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrel::ExportNaming {

const QSet<QString>& reservedWords();
// Runs of letters and numbers; a lower-case letter followed by an upper-case one starts a new word.
QStringList words(const QString& name);
QString kebab(const QString& name, const QString& fallback);
// One slug per name, same order; repeats of a base slug get "-2", "-3", …
QStringList slugs(const QStringList& names);
QString typeName(const QString& name, const QString& fallback);
QString memberName(const QString& name, const QString& fallback);

} // namespace vantrel::ExportNaming
