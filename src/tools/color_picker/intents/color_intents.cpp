#include "tools/color_picker/intents/color_intents.h"

#include "kit/base/text_folding.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QPointer>
#include <algorithm>

namespace vantrel {
namespace {

ColorIntentError heldBackError() { return {QStringLiteral("Color Picker isn't part of this version of Vantrel.")}; }
ColorIntentError notReadyError() { return {QStringLiteral("Vantrel's Color Picker isn't ready yet. Try again.")}; }

SwatchEntity entityOf(const Swatch& swatch, const Palette& palette) {
    return {swatch.id, swatch.name.isEmpty() ? QStringLiteral("Untitled") : swatch.name, palette.name,
            format(ColorFormat::hex, swatch.color, FormatOptions{}).text};
}

std::optional<Swatch> findSwatch(ColorPickerStore& store, const QUuid& id) {
    for (const Palette& p : store.library().palettes())
        for (const Swatch& s : p.swatches)
            if (s.id == id)
                return s;
    return std::nullopt;
}

} // namespace

QString SwatchEntity::subtitle() const { return palette + QStringLiteral(" \u00B7 ") + hex; }

ColorIntents::ColorIntents(bool heldBack, Store store) : m_heldBack(heldBack), m_store(std::move(store)) {}

std::optional<ColorFormat> ColorIntents::formatOption(const QString& raw) { return colorFormatFromRaw(raw); }

std::optional<ColorIntentError> ColorIntents::gate() const {
    if (m_heldBack)
        return heldBackError();
    if (!m_store || !m_store())
        return notReadyError();
    return std::nullopt;
}

std::vector<SwatchEntity> ColorIntents::suggestedEntities() const {
    std::vector<SwatchEntity> out;
    ColorPickerStore* store = m_heldBack || !m_store ? nullptr : m_store();
    if (!store)
        return out;
    for (const Palette& p : store->library().palettes())
        for (const Swatch& s : p.swatches)
            out.push_back(entityOf(s, p));
    return out;
}

std::vector<SwatchEntity> ColorIntents::entities(const std::vector<QUuid>& ids) const {
    std::vector<SwatchEntity> out;
    for (const SwatchEntity& e : suggestedEntities())
        if (std::find(ids.begin(), ids.end(), e.id) != ids.end())
            out.push_back(e);
    return out;
}

std::vector<SwatchEntity> ColorIntents::entitiesMatching(const QString& text) const {
    std::vector<SwatchEntity> out;
    ColorPickerStore* store = m_heldBack || !m_store ? nullptr : m_store();
    if (!store)
        return out;
    const QString needle = foldForSearch(text);
    for (const Palette& p : store->library().palettes())
        for (const Swatch& s : p.swatches)
            if (foldForSearch(s.name).contains(needle) || foldForSearch(p.name).contains(needle))
                out.push_back(entityOf(s, p));
    return out;
}

void ColorIntents::pickColor(std::optional<ColorFormat> format, std::function<void(Result<QString, ColorIntentError>)> done) const {
    if (auto error = gate())
        return done(fail(*error));
    ColorPickerStore* store = m_store();
    QPointer<ColorPickerStore> weak(store);
    store->startPick(PickMode::copy, true, [weak, format, done](std::optional<ColorValue> colour) {
        if (!colour)
            return done(fail(ColorIntentError{QStringLiteral("No colour was picked.")}));
        if (!weak)
            return done(fail(notReadyError()));
        const ColorPickerSettings& s = weak->settings();
        done(s.render(*colour, format ? FormatChoice::builtIn(*format) : s.format));
    });
}

Result<QString, ColorIntentError> ColorIntents::formatColor(const QString& color, ColorFormat format) const {
    if (m_heldBack)
        return fail(heldBackError());
    const auto parsed = ColorParser::parse(color);
    if (!parsed)
        return fail(ColorIntentError{parsed.error().message});
    ColorPickerStore* store = m_store ? m_store() : nullptr;
    const ColorPickerSettings settings = store ? store->settings() : ColorPickerSettings();
    return settings.render(parsed.value().color, FormatChoice::builtIn(format));
}

Result<QString, ColorIntentError> ColorIntents::getSavedColor(const SwatchEntity& swatch, ColorFormat format) const {
    if (auto error = gate())
        return fail(*error);
    const auto found = findSwatch(*m_store(), swatch.id);
    if (!found)
        return fail(ColorIntentError{QStringLiteral("\u201C") + swatch.name + QStringLiteral("\u201D isn't in your palettes any more.")});
    return m_store()->settings().render(found->color, FormatChoice::builtIn(format), found->name);
}

Result<QString, ColorIntentError> ColorIntents::copySavedColor(const SwatchEntity& swatch, ColorFormat format) const {
    const auto text = getSavedColor(swatch, format);
    if (!text)
        return text;
    ColorPickerStore& store = *m_store();
    const auto found = findSwatch(store, swatch.id);
    if (!store.copySilently(text.value())) {
        store.reportClipboardFailure();
        return fail(ColorIntentError{QStringLiteral("The clipboard didn't accept the colour.")});
    }
    if (store.settings().keepsHistory)
        store.history().add(found->color, ColorPickerStore::typedOrigin(), store.settings().historyLimit);
    return store.settings().render(found->color, FormatChoice::builtIn(format), found->name);
}

Result<QStringList, ColorIntentError> ColorIntents::getRecentColors(int count, ColorFormat format) const {
    if (auto error = gate())
        return fail(*error);
    ColorPickerStore& store = *m_store();
    QStringList out;
    for (const auto& entry : store.history().entries()) {
        if (out.size() >= std::clamp(count, 1, 100))
            break;
        out << store.settings().render(entry.color, FormatChoice::builtIn(format));
    }
    return out;
}

} // namespace vantrel
