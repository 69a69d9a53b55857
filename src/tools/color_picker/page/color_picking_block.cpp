#include "tools/color_picker/page/color_picking_block.h"

#include "kit/ui/settings_rows.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QFrame>
#include <QHBoxLayout>

namespace vantrel {
namespace {

QWidget* insetDivider() {
    auto* holder = new QWidget;
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(14, 0, 0, 0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.1);"));
    l->addWidget(line);
    return holder;
}

// A pop-up picker over one settings field; its entries carry their values by index.
template <class T>
QComboBox* picker(ColorPickerStore& store, const QString& name, const std::vector<std::pair<QString, T>>& entries,
                  T ColorPickerSettings::*member) {
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setObjectName(name);
    for (const auto& [title, value] : entries) {
        box->addItem(title);
        if (store.settings().*member == value)
            box->setCurrentIndex(box->count() - 1);
    }
    ColorPickerStore* s = &store;
    QObject::connect(box, &QComboBox::activated, box, [s, entries, member](int index) {
        ColorPickerSettings next = s->settings();
        next.*member = entries[std::size_t(index)].second;
        s->setSettings(next);
    });
    return box;
}

} // namespace

QString loupeDetail(PickerEngine engine) {
    return engine == PickerEngine::system ? QStringLiteral("macOS's own sampler, which needs no permission.")
                                          : QStringLiteral("Vantrel's loupe, with formats, nudging and counting.");
}

QString loupeInfo(PickerEngine engine) {
    return engine == PickerEngine::system
               ? QStringLiteral("It can't switch formats, nudge or count picks.")
               : QStringLiteral("Tab changes the format, arrow keys move one pixel, ⌥-click adds to the palette. Without "
                                "Screen Recording, macOS's sampler is used.");
}

QString zoomTitle(int cells) { return QStringLiteral("%1 × %1 pixels").arg(cells); }

QString tabOrderDetail(const ColorPickerSettings& settings) {
    QStringList names;
    for (const FormatChoice& f : settings.favourites)
        names << settings.displayName(f);
    return names.join(QStringLiteral(" → "));
}

QString decimalPlacesDetail(int precision) {
    return QStringLiteral("For 0–1 values. Percentages and degrees get %1.").arg(std::max(precision - 2, 0));
}

ColorPickerSettings withFavourite(ColorPickerSettings settings, const FormatChoice& choice, bool on) {
    auto& f = settings.favourites;
    if (on)
        f.push_back(choice);
    else
        f.erase(std::remove(f.begin(), f.end(), choice), f.end());
    return settings;
}

QWidget* makeCopyFormatBlock(ColorPickerStore& store) {
    ColorPickerStore* s = &store;
    const ColorPickerSettings& settings = store.settings();
    auto write = [s](const std::function<void(ColorPickerSettings&)>& edit) {
        ColorPickerSettings next = s->settings();
        edit(next);
        s->setSettings(next);
    };
    auto* block = new SettingsBlock(QStringLiteral("Copy Format"));
    block->setObjectName(QStringLiteral("copyFormatBlock"));
    const std::vector<FormatChoice> choices = settings.formatChoices();
    std::vector<std::pair<QString, FormatChoice>> entries;
    for (const FormatChoice& c : choices)
        entries.emplace_back(settings.displayName(c), c);
    QComboBox* copyAs = picker<FormatChoice>(store, QStringLiteral("Copy as"), entries, &ColorPickerSettings::format);
    if (std::find(choices.begin(), choices.end(), settings.format) == choices.end())
        copyAs->setCurrentIndex(-1);
    block->addRow(new SettingsRow(QStringLiteral("Copy as"), QStringLiteral("Used by picks, the menu bar and Copy buttons."), false,
                                  QStringLiteral("An app rule, or a format chosen with Tab in the loupe, wins over this."),
                                  copyAs));
    block->addRow(insetDivider());
    auto* choose = new QToolButton;
    choose->setObjectName(QStringLiteral("chooseFavourites"));
    choose->setText(QStringLiteral("Choose"));
    choose->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(choose);
    for (const FormatChoice& c : choices) {
        QAction* a = menu->addAction(settings.displayName(c));
        a->setCheckable(true);
        a->setChecked(std::find(settings.favourites.begin(), settings.favourites.end(), c) != settings.favourites.end());
        QObject::connect(a, &QAction::toggled, menu, [s, c](bool on) { s->setSettings(withFavourite(s->settings(), c, on)); });
    }
    choose->setMenu(menu);
    block->addRow(new SettingsRow(QStringLiteral("Tab in the loupe"), tabOrderDetail(settings), false, std::nullopt, choose));
    block->addRow(insetDivider());
    auto* places = new QSpinBox;
    places->setObjectName(QStringLiteral("precision"));
    places->setRange(0, 6);
    places->setValue(settings.precision);
    places->setAccessibleName(QStringLiteral("Decimal places"));
    QObject::connect(places, &QSpinBox::valueChanged, places,
                     [write](int v) { write([v](ColorPickerSettings& n) { n.precision = std::clamp(v, 0, 6); }); });
    block->addRow(new SettingsRow(QStringLiteral("Decimal places"), decimalPlacesDetail(settings.precision), false,
                                  std::nullopt, places));
    block->addRow(insetDivider());
    auto* hexCase = new QWidget;
    hexCase->setAccessibleName(QStringLiteral("HEX letters"));
    auto* hexRow = new QHBoxLayout(hexCase);
    hexRow->setContentsMargins(0, 0, 0, 0);
    hexRow->setSpacing(0);
    auto* group = new QButtonGroup(hexCase);
    for (bool upper : {true, false}) {
        auto* b = new QPushButton(upper ? QStringLiteral("#1A68EA") : QStringLiteral("#1a68ea"));
        b->setCheckable(true);
        b->setChecked(settings.uppercaseHex == upper);
        group->addButton(b, upper ? 1 : 0);
        hexRow->addWidget(b);
    }
    QObject::connect(group, &QButtonGroup::idClicked, hexCase,
                     [write](int id) { write([id](ColorPickerSettings& n) { n.uppercaseHex = id == 1; }); });
    block->addRow(new SettingsRow(QStringLiteral("HEX letters"), std::nullopt, false, std::nullopt, hexCase));
    block->addRow(insetDivider());
    block->addRow(new SettingsRow(QStringLiteral("Alpha"),
                                  QStringLiteral("Screen pixels are always opaque; edited colours can be translucent."), false,
                                  std::nullopt,
                                  picker<AlphaMode>(store, QStringLiteral("Alpha"),
                                                    {{QStringLiteral("When Translucent"), AlphaMode::automatic},
                                                     {QStringLiteral("Always"), AlphaMode::always},
                                                     {QStringLiteral("Never"), AlphaMode::never}},
                                                    &ColorPickerSettings::alpha)));
    block->addRow(insetDivider());
    block->addRow(new SettingsRow(QStringLiteral("CSS rgb() and hsl()"), std::nullopt, false, std::nullopt,
                                  picker<CSSSyntax>(store, QStringLiteral("CSS syntax"),
                                                    {{QStringLiteral("Commas: rgb(26, 104, 234)"), CSSSyntax::legacy},
                                                     {QStringLiteral("Spaces: rgb(26 104 234)"), CSSSyntax::modern}},
                                                    &ColorPickerSettings::cssSyntax)));
    block->addRow(insetDivider());
    block->addRow(new SettingsRow(QStringLiteral("Code colour space"), QStringLiteral("For SwiftUI, AppKit, UIKit and OpenGL."),
                                  false, std::nullopt,
                                  picker<CodeSpace>(store, QStringLiteral("Code colour space"),
                                                    {{QStringLiteral("sRGB, or Display P3 When Wider"), CodeSpace::automatic},
                                                     {QStringLiteral("Always sRGB"), CodeSpace::sRGB},
                                                     {QStringLiteral("Always Display P3"), CodeSpace::displayP3}},
                                                    &ColorPickerSettings::codeSpace)));
    block->addRow(insetDivider());
    block->addRow(new SettingsToggleRow(QStringLiteral("Whole numbers for HSL and HSB"),
                                        QStringLiteral("hsl(218, 83%, 51%) rather than decimals."),
                                        Binding<bool>{[s] { return s->settings().wholeHSL; },
                                                      [write](bool on) { write([on](ColorPickerSettings& n) { n.wholeHSL = on; }); }}));
    return block;
}

QWidget* makeColorPickingBlock(ColorPickerStore& store) {
    ColorPickerStore* s = &store;
    const ColorPickerSettings& settings = store.settings();
    auto* block = new SettingsBlock(QStringLiteral("Picking"));
    block->setObjectName(QStringLiteral("pickingBlock"));
    block->addRow(new SettingsRow(QStringLiteral("Loupe"), loupeDetail(settings.engine), false, loupeInfo(settings.engine),
                                  picker<PickerEngine>(store, QStringLiteral("Loupe"),
                                                       {{QStringLiteral("Vantrel's Loupe"), PickerEngine::automatic},
                                                        {QStringLiteral("macOS Colour Sampler"), PickerEngine::system}},
                                                       &ColorPickerSettings::engine)));
    block->addRow(insetDivider());
    block->addRow(new SettingsRow(
        QStringLiteral("Read the screen as"), QStringLiteral("sRGB gives web and design colours exactly."), false,
        QStringLiteral("On screens that can show Display P3, colours outside sRGB are read in Display P3."),
        picker<SamplingSpace>(store, QStringLiteral("Read the screen as"),
                              {{QStringLiteral("sRGB, Display P3 When Wider"), SamplingSpace::display},
                               {QStringLiteral("sRGB Only"), SamplingSpace::sRGB}},
                              &ColorPickerSettings::samplingSpace)));
    block->addRow(insetDivider());
    auto* sizes = new QWidget;
    auto* sizeRow = new QHBoxLayout(sizes);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->addWidget(picker<LoupeSize>(store, QStringLiteral("Loupe size"),
                                         {{QStringLiteral("Small"), LoupeSize::small},
                                          {QStringLiteral("Medium"), LoupeSize::medium},
                                          {QStringLiteral("Large"), LoupeSize::large}},
                                         &ColorPickerSettings::loupeSize));
    std::vector<std::pair<QString, int>> zooms;
    for (int cells : ColorPickerSettings::loupeCellChoices)
        zooms.emplace_back(zoomTitle(cells), cells);
    sizeRow->addWidget(picker<int>(store, QStringLiteral("Zoom"), zooms, &ColorPickerSettings::loupeCells));
    block->addRow(new SettingsRow(QStringLiteral("Loupe size"), QStringLiteral("+ and − (or scrolling) zoom while picking."),
                                  false, std::nullopt, sizes));
    block->addRow(insetDivider());
    block->addRow(new SettingsToggleRow(QStringLiteral("Show what was copied"),
                                        QStringLiteral("A small note beside the pointer for a moment."),
                                        Binding<bool>{[s] { return s->settings().showsConfirmation; }, [s](bool on) {
                                                          ColorPickerSettings next = s->settings();
                                                          next.showsConfirmation = on;
                                                          s->setSettings(next);
                                                      }}));
    block->addRow(insetDivider());
    auto* floating = new QWidget;
    auto* floatingRow = new QHBoxLayout(floating);
    floatingRow->setContentsMargins(0, 0, 0, 0);
    floatingRow->setSpacing(10);
    auto* pinned = new QCheckBox(QStringLiteral("Keep on Top"));
    pinned->setChecked(settings.floatingPinned);
    pinned->setToolTip(QStringLiteral("Pinned: stays above other windows on every Space. Not pinned: closes after you copy."));
    QObject::connect(pinned, &QCheckBox::toggled, pinned, [s](bool on) {
        ColorPickerSettings next = s->settings();
        next.floatingPinned = on;
        s->setSettings(next);
    });
    floatingRow->addWidget(pinned);
    auto* showHide = new KitButton(store.isFloatingPaletteVisible() ? QStringLiteral("Hide") : QStringLiteral("Show"),
                                   ButtonStyle::standard);
    showHide->setObjectName(QStringLiteral("floatingShowHide"));
    QObject::connect(showHide, &QPushButton::clicked, showHide, [s] {
        if (s->showFloatingPalette)
            s->showFloatingPalette(!s->isFloatingPaletteVisible());
    });
    floatingRow->addWidget(showHide);
    block->addRow(new SettingsRow(
        QStringLiteral("Floating palette"), QStringLiteral("The active palette in a small window over other apps."), false,
        QStringLiteral("Click a colour to copy it. Kept on top, it stays above other windows on every Space; otherwise it "
                       "closes after you copy."),
        floating));
    return block;
}

} // namespace vantrel
