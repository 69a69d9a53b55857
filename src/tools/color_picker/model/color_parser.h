#pragma once

#include "kit/base/result.h"
#include "tools/color_picker/model/color_value.h"

#include <QString>

namespace vantrel::ColorParser {

using Parsed = MappedColor;

struct Failure {
    QString message;
    bool operator==(const Failure& o) const { return message == o.message; }
};

using ParseResult = Result<Parsed, Failure>;

// Reads one typed, pasted or imported colour text; never throws.
ParseResult parse(const QString& text);

// The sentence several failures end with.
QString hint();

} // namespace vantrel::ColorParser
