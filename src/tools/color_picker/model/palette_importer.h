#pragma once

#include "kit/base/result.h"
#include "tools/color_picker/model/color_value.h"
#include "tools/color_picker/model/ordered_json.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace vantrel {

struct Palette;

struct ImportedColor {
    QUuid id;
    QString name;
    QString note;
    ColorValue color;
    bool wasMapped = false;
    bool operator==(const ImportedColor&) const = default;
};

namespace PaletteImporter {

struct Result {
    std::vector<ImportedColor> colors;
    std::optional<QString> name;
    QString kind;
    QStringList problems;
};

struct Token {
    QStringList path;
    OrderedJSON value;
    QString description;
};

// Decides what the text is (design tokens, CSS variables or a free list) and reads it; never fails.
Result read(const QString& text);
Result designTokens(const OrderedJSON& document);
Result cssVariables(const QString& text);
Result colorList(const QString& text);

} // namespace PaletteImporter

namespace ColorListFile {

struct Failure {
    QString message;
};

// Colour lists are kept as our own property list: a "name" and a list of "colors",
// each with a "key", a "space" ("sRGB" or "displayP3"), three "components" and an "alpha".
PaletteImporter::Result read(const QString& path);
Status<Failure> write(const Palette& palette, const QString& path);

// A colour-list file larger than this is not one we wrote.
inline constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

} // namespace ColorListFile
} // namespace vantrel
