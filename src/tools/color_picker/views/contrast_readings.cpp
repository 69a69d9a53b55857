#include "tools/color_picker/views/contrast_readings.h"

#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/contrast.h"
#include "tools/color_picker/picking/color_picker_settings.h"

#include <cmath>

namespace vantrel {

PairReading measurePair(const ColorValue& text, const ColorValue& background, const ColorValue& underlying) {
    PairReading r;
    r.background = background;
    if (background.alpha < 1) {
        ColorValue under = underlying;
        under.alpha = 1;
        r.background = background.composited(under);
    }
    r.text = text.alpha < 1 ? text.composited(r.background) : text;
    r.ratio = contrastRatio(relativeLuminance(r.text), relativeLuminance(r.background));
    r.lc = apcaContrast(apcaLuminance(r.text), apcaLuminance(r.background));
    return r;
}

PairReading measure(const ContrastState& state) { return measurePair(state.text(), state.background(), state.underlying()); }

QString ratioText(double ratio) { return formatDecimal(2, false, std::floor(ratio * 100) / 100) + QStringLiteral(":1"); }

QString lcText(double lc) { return QStringLiteral("Lc ") + formatDecimal(1, true, lc); }

QString bandText(double lc) {
    const double m = std::fabs(lc);
    if (std::isnan(m))
        return QStringLiteral("Too low for anything readable.");
    static const std::array<std::pair<double, const char*>, 6> bands{{
        {90, "Enough for any text, including thin body text."},
        {75, "Enough for body text."},
        {60, "Enough for text that isn't body text, such as labels."},
        {45, "Enough for large or bold text, like headings."},
        {30, "Only for incidental text, placeholders and disabled controls."},
        {15, "Only for non-text, such as dividers."},
    }};
    for (const auto& [least, text] : bands)
        if (m >= least)
            return QString::fromUtf8(text);
    return QStringLiteral("Too low for anything readable.");
}

const std::array<ContrastCriterion, 5>& contrastCriteria() {
    static const std::array<ContrastCriterion, 5> list{{
        {"AA normal text, 4.5:1", "Normal text", "AA", 4.5},
        {"AAA normal text, 7:1", "Normal text", "AAA", 7},
        {"AA large text, 3:1", "Large text", "AA", 3},
        {"AAA large text, 4.5:1", "Large text", "AAA", 4.5},
        {"Non-text contrast, 3:1", "Icons and controls", "AA", 3},
    }};
    return list;
}

bool passes(const ContrastCriterion& criterion, double ratio) { return ratio >= criterion.threshold; }

QString markAccessibilityLabel(const ContrastCriterion& criterion, double ratio) {
    return QString::fromUtf8(criterion.name) + QStringLiteral(": ") +
           (passes(criterion, ratio) ? QStringLiteral("passes") : QStringLiteral("fails"));
}

QString reachedText(ContrastTarget target) {
    return QStringLiteral("These colours already reach ") + title(target) + QStringLiteral(".");
}

std::array<FixRow, 2> fixRows(const ContrastState& state, const ColorPickerSettings& settings) {
    const double required = ratio(state.target());
    std::array<FixRow, 2> rows;
    for (int i = 0; i < 2; ++i) {
        const bool text = i == 0;
        FixRow& row = rows[i];
        row.role = text ? QStringLiteral("Text") : QStringLiteral("Background");
        row.repair = text ? reachingContrast(state.text(), true, state.background(), state.underlying(), required)
                          : reachingContrast(state.background(), false, state.text(), state.underlying(), required);
        if (!row.repair) {
            row.text = row.role + QStringLiteral(": no lightness reaches it with this ") +
                       (text ? QStringLiteral("background") : QStringLiteral("text")) + QStringLiteral(".");
            continue;
        }
        row.repaired = text ? measurePair(*row.repair, state.background(), state.underlying())
                            : measurePair(state.text(), *row.repair, state.underlying());
        const QString rendered = settings.render(*row.repair, FormatChoice::builtIn(ColorFormat::hex));
        row.text = row.role + QStringLiteral(": ") + rendered + QStringLiteral(" gives ") + ratioText(row.repaired->ratio);
        row.useLabel = QStringLiteral("Use ") + rendered + QStringLiteral(" for the ") + row.role.toLower();
    }
    return rows;
}

} // namespace vantrel
