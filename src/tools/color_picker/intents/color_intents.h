#pragma once

#include "kit/base/result.h"
#include "tools/color_picker/model/color_format.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class ColorPickerStore;

// A saved colour as the automation actions offer it.
struct SwatchEntity {
    QUuid id;
    QString name;    // "Untitled" for an unnamed swatch
    QString palette;
    QString hex;     // default HEX options, whatever the user's copy settings
    QString title() const { return name; }
    QString subtitle() const;
    bool operator==(const SwatchEntity&) const = default;
};

struct ColorIntentError {
    QString message;
};

// The colour picker's five automation actions and the saved-colour query. Linux has no
// Shortcuts host: callers (and tests) use them directly.
class ColorIntents {
public:
    using Store = std::function<ColorPickerStore*()>;
    explicit ColorIntents(bool heldBack, Store store);

    // The eleven format options by raw value ("hex", "rgb", … "openGL").
    static std::optional<ColorFormat> formatOption(const QString& raw);

    std::vector<SwatchEntity> suggestedEntities() const;
    std::vector<SwatchEntity> entities(const std::vector<QUuid>& ids) const;
    std::vector<SwatchEntity> entitiesMatching(const QString& text) const;

    void pickColor(std::optional<ColorFormat> format, std::function<void(Result<QString, ColorIntentError>)> done) const;
    Result<QString, ColorIntentError> formatColor(const QString& color, ColorFormat format = ColorFormat::swiftUI) const;
    Result<QString, ColorIntentError> getSavedColor(const SwatchEntity& swatch, ColorFormat format = ColorFormat::hex) const;
    Result<QString, ColorIntentError> copySavedColor(const SwatchEntity& swatch, ColorFormat format = ColorFormat::hex) const;
    Result<QStringList, ColorIntentError> getRecentColors(int count = 5, ColorFormat format = ColorFormat::hex) const;

private:
    std::optional<ColorIntentError> gate() const;

    bool m_heldBack;
    Store m_store;
};

} // namespace vantrel
