#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// Uniform type identifiers derived from file-name extensions, with the tree of
// types each one conforms to (most specific first), as the metadata index and
// the picture index need them.
namespace UniformTypes {

// The type for a file-name extension (without the dot, any case); empty when
// the extension names no known type.
QString typeForExtension(const QString& extension);

// The type of a plain file by its name; "public.data" when the extension is unknown or missing.
QString typeForFileName(const QString& fileName);

// The type and every type it conforms to, most specific first.
QStringList conformanceTree(const QString& type);

bool conforms(const QString& type, const QString& to);

// Types as small stable numbers, for indexes that hold many items.
// Numbers are fixed for the run; thread-safe.
int typeNumberForFileName(const QString& fileName);
int typeNumber(const QString& type); // -1 when unknown
const QString& typeName(int number);

// Folder extensions the system shows as single files and never enters.
bool isPackageExtension(const QString& extension);

} // namespace UniformTypes

} // namespace vantrel
