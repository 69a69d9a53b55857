#pragma once

#include "kit/services/shortcuts/key_combo.h"
#include "tools/color_picker/model/color_capture.h"
#include "tools/color_picker/model/copy_template.h"
#include "tools/color_picker/model/shade_scale.h"

#include <QString>
#include <QUuid>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class UserDefaults;

enum class PickerEngine { automatic, system };
enum class LoupeSize { small, medium, large };
enum class ColorPickerSection { history, palettes, contrast, shades };

QString rawValue(PickerEngine e);
QString rawValue(SamplingSpace s);
QString rawValue(LoupeSize s);
QString rawValue(ColorPickerSection s);
std::optional<ColorPickerSection> colorPickerSectionFromRaw(const QString& raw);
// The edge of the loupe's magnified square, in points.
int zoomSize(LoupeSize size);

struct AppFormatRule {
    QString bundleID;
    FormatChoice format;
    bool operator==(const AppFormatRule&) const = default;
};

struct ColorPickerSettings {
    static constexpr char kDefaultsKey[] = "colorPickerSettings";
    static constexpr std::array<int, 5> historyLimitChoices{10, 25, 50, 100, 250};
    static constexpr std::array<int, 4> loupeCellChoices{9, 15, 21, 31};

    bool isOn = true;
    std::optional<KeyCombo> shortcut = KeyCombo{8, 0x1C0000, QStringLiteral("C")};
    std::optional<KeyCombo> paletteShortcut;
    std::optional<KeyCombo> multiShortcut;
    std::optional<KeyCombo> floatingShortcut;
    FormatChoice format = FormatChoice::builtIn(ColorFormat::hex);
    std::vector<FormatChoice> favourites = defaultFavourites();
    int precision = 3;
    bool uppercaseHex = true;
    AlphaMode alpha = AlphaMode::automatic;
    CSSSyntax cssSyntax = CSSSyntax::legacy;
    CodeSpace codeSpace = CodeSpace::automatic;
    bool wholeHSL = true;
    std::vector<CopyTemplate> templates = CopyTemplate::builtIns();
    std::vector<AppFormatRule> appRules;
    bool keepsHistory = true;
    int historyLimit = 50;
    bool showsConfirmation = true;
    PickerEngine engine = PickerEngine::automatic;
    SamplingSpace samplingSpace = SamplingSpace::display;
    LoupeSize loupeSize = LoupeSize::medium;
    int loupeCells = 15;
    bool floatingPinned = true;
    ShadeScale::Settings shades;

    bool operator==(const ColorPickerSettings&) const = default;

    static std::vector<FormatChoice> defaultFavourites();

    // Every field falls back on its own; never fails.
    static ColorPickerSettings decode(const nlohmann::json& j);
    nlohmann::json encode() const;
    static ColorPickerSettings load(const UserDefaults& defaults);
    void save(UserDefaults& defaults) const;

    std::optional<CopyTemplate> templateWithID(const QUuid& id) const;
    FormatChoice resolved(const FormatChoice& choice) const;
    FormatChoice formatForApp(const std::optional<QString>& bundleID) const;
    FormatOptions options() const;
    QString render(const ColorValue& color, const FormatChoice& choice, const std::optional<QString>& name = std::nullopt) const;
    bool isMapped(const ColorValue& color, const FormatChoice& choice) const;
    QString displayName(const FormatChoice& choice) const;
    std::vector<FormatChoice> formatChoices() const;
};

} // namespace vantrel
