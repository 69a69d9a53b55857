#pragma once

#include "kit/base/result.h"
#include "tools/color_picker/model/color_format.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

struct CopyTemplate {
    QUuid id;
    QString name;
    QString body;

    static const std::vector<CopyTemplate>& builtIns();
    bool operator==(const CopyTemplate&) const = default;
};

std::size_t qHash(const CopyTemplate& t, std::size_t seed = 0);
nlohmann::ordered_json toJson(const CopyTemplate& t);
// All three keys are required.
std::optional<CopyTemplate> copyTemplateFromJson(const nlohmann::json& j);

// Strict 36-character 8-4-4-4-12 form, either letter case, no braces.
std::optional<QUuid> uuidFromText(const QString& text);

// A built-in format or one of the user's templates; stored as one string.
struct FormatChoice {
    enum class Kind { builtIn, templateID };
    Kind kind = Kind::builtIn;
    ColorFormat format = ColorFormat::hex;
    QUuid templateID;

    static FormatChoice builtIn(ColorFormat f) { return {Kind::builtIn, f, {}}; }
    static FormatChoice fromTemplate(const QUuid& id) { return {Kind::templateID, ColorFormat::hex, id}; }
    static const FormatChoice& defaultChoice();

    QString code() const;
    static std::optional<FormatChoice> fromCode(const QString& code);
    // Decoding a stored string: fails with "Unknown format <code>".
    static Result<FormatChoice> decode(const nlohmann::json& j);

    bool operator==(const FormatChoice& o) const {
        return kind == o.kind && (kind == Kind::builtIn ? format == o.format : templateID == o.templateID);
    }
};

std::size_t qHash(const FormatChoice& c, std::size_t seed = 0);

namespace TemplateEngine {

struct Placeholder {
    QString key;
    QString detail;
};

const std::vector<Placeholder>& placeholders();
bool isKnownKey(const QString& key);

QString expand(const QString& body, const std::function<QString(const QString&)>& resolve,
               const std::function<void(const QString&)>& report);
QStringList validate(const QString& body);
QString checkKey(const QString& key, QStringList& messages);

} // namespace TemplateEngine

// Fills a template for a colour, as a copy in the user's format settings does; problems are not shown.
QString renderTemplate(const QString& body, const ColorValue& color, const std::optional<QString>& swatchName,
                       const FormatOptions& options);

} // namespace vantrel
