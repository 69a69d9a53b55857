#include "tools/color_picker/views/color_picker_menu_items.h"

#include "tools/color_picker/views/swatch_view.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "tools/color_picker/picking/color_picker_store.h"

#include <QDateTime>

namespace vantrel {
namespace {

constexpr std::size_t kRecentInMenu = 10;

MenuEntry shortcutItem(ColorPickerStore& store, const QString& title, ColorShortcut which, std::function<void()> run) {
    std::optional<KeyCombo> combo = store.shortcut(int(which));
    if (combo && (store.shortcutProblems().contains(which) || !combo->keyEquivalent()))
        combo.reset();
    return MenuEntry::button(title, std::move(run), combo);
}

} // namespace

MenuEntry copyAsMenu(ColorPickerStore& store, const ColorValue& color, const QString& name) {
    const ColorPickerSettings& settings = store.settings();
    std::vector<MenuEntry> items;
    for (const FormatChoice& choice : settings.formatChoices()) {
        ColorPickerStore* s = &store;
        items.push_back(MenuEntry::button(settings.displayName(choice) + QStringLiteral("   ") +
                                              settings.render(color, choice, name),
                                          [s, color, choice, name] {
                                              s->copyColor(color, choice, name.isEmpty() ? std::nullopt
                                                                                         : std::optional<QString>(name),
                                                           ColorPickerStore::typedOrigin());
                                          }));
    }
    return MenuEntry::submenu(QStringLiteral("Copy As"), std::move(items));
}

void addToPalette(ColorPickerStore& store, const ColorValue& color, const QUuid& palette, UndoManager* undo) {
    const QString name = suggestedSwatchName(color);
    store.library().update(QStringLiteral("Add to Palette"), undo, [&](std::vector<Palette>& palettes) {
        modifyPalette(palettes, palette, [&](Palette& p) { p.addSwatches({NewSwatch{name, QString(), color}}); });
    });
}

void addToNewPalette(ColorPickerStore& store, const ColorValue& color, UndoManager* undo) {
    Palette palette;
    palette.id = QUuid::createUuid();
    palette.name = store.library().uniqueName(QStringLiteral("My Colours"));
    palette.created = QDateTime::currentDateTimeUtc();
    store.library().update(QStringLiteral("New Palette"), undo,
                           [&](std::vector<Palette>& palettes) { palettes.push_back(palette); });
    store.library().setActiveID(palette.id);
    addToPalette(store, color, palette.id, undo);
}

QImage swatchMenuImage(const ColorValue& color, qreal devicePixelRatio) {
    const int side = int(std::lround(14 * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, 13, 13), 3.5, 3.5);
    p.fillPath(shape, Qt::white);
    p.fillPath(shape, drawnColor(color));
    p.setPen(QPen(QColor(0, 0, 0, 64), 1));
    p.drawPath(shape);
    return image;
}

std::vector<MenuEntry> colorPickerMenuItems(ColorPickerStore& store) {
    const ColorPickerSettings& settings = store.settings();
    if (!settings.isOn)
        return {};
    ColorPickerStore* s = &store;
    std::vector<MenuEntry> items;
    items.push_back(shortcutItem(store, QStringLiteral("Pick Colour"), ColorShortcut::pick,
                                 [s] { s->startPick(PickMode::copy, false); }));
    items.push_back(shortcutItem(store, QStringLiteral("Pick Several Colours"), ColorShortcut::pickSeveral,
                                 [s] { s->startPick(PickMode::multiple, false); }));

    const auto& entries = store.history().entries();
    if (!entries.empty()) {
        const std::vector<ColorHistoryEntry> recent(entries.begin(),
                                                    entries.begin() + std::ptrdiff_t(std::min(entries.size(), kRecentInMenu)));
        std::vector<MenuEntry> copies;
        for (const auto& entry : recent) {
            MenuEntry copy = MenuEntry::button(settings.render(entry.color, settings.format), [s, c = entry.color] {
                s->copyColor(c, std::nullopt, std::nullopt, ColorPickerStore::typedOrigin());
            });
            copy.id = entry.id.toString(QUuid::WithoutBraces);
            copy.icon = [c = entry.color] { return QIcon(QPixmap::fromImage(swatchMenuImage(c))); };
            copies.push_back(std::move(copy));
        }
        std::vector<MenuEntry> perColour;
        for (const auto& entry : recent) {
            std::vector<MenuEntry> toPalette;
            for (const Palette& p : store.library().palettes())
                toPalette.push_back(MenuEntry::button(p.name, [s, c = entry.color, id = p.id] { addToPalette(*s, c, id, nullptr); }));
            if (!toPalette.empty())
                toPalette.push_back(MenuEntry::divider());
            toPalette.push_back(MenuEntry::button(QStringLiteral("New Palette"),
                                                  [s, c = entry.color] { addToNewPalette(*s, c, nullptr); }));
            std::vector<MenuEntry> actions;
            actions.push_back(copyAsMenu(store, entry.color, QString()));
            actions.push_back(MenuEntry::button(QStringLiteral("Edit in Color Picker"),
                                                [s, c = entry.color, o = entry.origin] { s->openInEditor(c, o); }));
            actions.push_back(MenuEntry::submenu(QStringLiteral("Add to Palette"), std::move(toPalette)));
            actions.push_back(MenuEntry::divider());
            actions.push_back(MenuEntry::button(QStringLiteral("Remove from History"),
                                                [s, id = entry.id] { s->history().remove(id); }));
            MenuEntry sub = MenuEntry::submenu(settings.render(entry.color, FormatChoice::builtIn(ColorFormat::hex)),
                                               std::move(actions));
            sub.id = entry.id.toString(QUuid::WithoutBraces);
            sub.icon = [c = entry.color] { return QIcon(QPixmap::fromImage(swatchMenuImage(c))); };
            perColour.push_back(std::move(sub));
        }
        std::vector<MenuEntry> recentMenu;
        recentMenu.push_back(MenuEntry::section(QStringLiteral("Click to Copy as ") + settings.displayName(settings.format),
                                                std::move(copies)));
        recentMenu.push_back(MenuEntry::divider());
        recentMenu.push_back(MenuEntry::submenu(QStringLiteral("Copy As, Edit or Remove"), std::move(perColour)));
        recentMenu.push_back(MenuEntry::button(QStringLiteral("Clear History"), [s] { s->clearHistory(); }));
        items.push_back(MenuEntry::submenu(QStringLiteral("Recent Colours"), std::move(recentMenu)));
    }

    // A favourite naming a deleted template shows, and acts, as HEX.
    std::vector<FormatChoice> favourites;
    for (const FormatChoice& f : settings.favourites)
        favourites.push_back(f.kind == FormatChoice::Kind::templateID && !settings.templateWithID(f.templateID)
                                 ? FormatChoice::builtIn(ColorFormat::hex)
                                 : f);
    const FormatChoice current = settings.resolved(settings.format);
    auto formatItem = [&](const FormatChoice& choice) {
        return MenuEntry::toggleItem(settings.displayName(choice), choice == current, [s, choice](bool on) {
            if (!on)
                return;
            ColorPickerSettings next = s->settings();
            next.format = choice;
            s->setSettings(next);
        });
    };
    std::vector<MenuEntry> formats;
    for (const FormatChoice& f : favourites)
        formats.push_back(formatItem(f));
    formats.push_back(MenuEntry::divider());
    for (const FormatChoice& f : settings.formatChoices())
        if (std::find(favourites.begin(), favourites.end(), f) == favourites.end())
            formats.push_back(formatItem(f));
    items.push_back(MenuEntry::submenu(QStringLiteral("Copy Format: ") + settings.displayName(settings.format), std::move(formats)));

    items.push_back(shortcutItem(store,
                                 store.isFloatingPaletteVisible() ? QStringLiteral("Hide Floating Palette")
                                                                  : QStringLiteral("Show Floating Palette"),
                                 ColorShortcut::floatingPalette, [s] {
                                     if (s->showFloatingPalette)
                                         s->showFloatingPalette(!s->isFloatingPaletteVisible());
                                 }));
    items.push_back(MenuEntry::button(QStringLiteral("Open Color Picker"), [s] {
        if (s->openPage)
            s->openPage();
    }));
    return items;
}

} // namespace vantrel
