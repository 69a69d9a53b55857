#include "tools/color_picker/page/color_picking_block.h"

#include "kit/ui/settings_rows.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QCheckBox>
#include <QComboBox>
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
