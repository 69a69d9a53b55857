#include "tools/color_picker/page/your_formats_block.h"

#include "kit/ui/settings_rows.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/picking/color_picker_store.h"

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

void dropFavourites(std::vector<FormatChoice>& favourites, const QSet<QUuid>& ids) {
    std::erase_if(favourites, [&](const FormatChoice& c) {
        return c.kind == FormatChoice::Kind::templateID && ids.contains(c.templateID);
    });
}

} // namespace

QString formatRowPreview(const ColorPickerSettings& settings, const CopyTemplate& format, const ColorValue& color) {
    return renderTemplate(format.body, color, std::nullopt, settings.options());
}

void deleteFormat(ColorPickerStore& store, const QUuid& id) {
    ColorPickerSettings next = store.settings();
    std::erase_if(next.templates, [&](const CopyTemplate& t) { return t.id == id; });
    store.setSettings(next);
    next = store.settings();
    dropFavourites(next.favourites, {id});
    store.setSettings(next);
}

void resetFormatsToExamples(ColorPickerStore& store) {
    QSet<QUuid> had;
    for (const CopyTemplate& t : store.settings().templates)
        had.insert(t.id);
    ColorPickerSettings next = store.settings();
    next.templates = CopyTemplate::builtIns();
    store.setSettings(next);
    next = store.settings();
    dropFavourites(next.favourites, had);
    store.setSettings(next);
}

CopyTemplate newFormat() { return {QUuid::createUuid(), QStringLiteral("New Format"), QStringLiteral("#{hex}")}; }

QWidget* makeYourFormatsBlock(ColorPickerStore& store, YourFormatsActions actions) {
    ColorPickerStore* s = &store;
    const ColorPickerSettings& settings = store.settings();
    auto* block = new SettingsBlock(QStringLiteral("Your Formats"));
    block->setObjectName(QStringLiteral("yourFormatsBlock"));
    auto edit = std::make_shared<std::function<void(const CopyTemplate&)>>(std::move(actions.edit));
    for (const CopyTemplate& format : settings.templates) {
        auto* controls = new QWidget;
        auto* buttons = new QHBoxLayout(controls);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8);
        auto* editButton = new KitButton(QStringLiteral("Edit"), ButtonStyle::standard);
        editButton->setSmall(true);
        QObject::connect(editButton, &QPushButton::clicked, editButton, [edit, format] {
            if (*edit)
                (*edit)(format);
        });
        buttons->addWidget(editButton);
        auto* deleteButton = new KitButton(QStringLiteral("Delete"), ButtonStyle::standard);
        deleteButton->setSmall(true);
        // Queued: the settings change rebuilds this block.
        QObject::connect(deleteButton, &QPushButton::clicked, deleteButton, [s, id = format.id] {
            QMetaObject::invokeMethod(s, [s, id] { deleteFormat(*s, id); }, Qt::QueuedConnection);
        });
        buttons->addWidget(deleteButton);
        auto* row = new SettingsRow(format.name, formatRowPreview(settings, format, store.editorColor()), false, std::nullopt,
                                    controls);
        row->setObjectName(QStringLiteral("formatRow"));
        block->addRow(row);
        block->addRow(insetDivider());
    }
    auto* footer = new QWidget;
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(14, 10, 14, 10);
    auto* add = new KitButton(QStringLiteral("Add Format"), ButtonStyle::standard);
    add->setSymbol(QStringLiteral("plus"));
    QObject::connect(add, &QPushButton::clicked, add, [edit] {
        if (*edit)
            (*edit)(newFormat());
    });
    line->addWidget(add);
    line->addStretch(1);
    auto* reset = new KitButton(QStringLiteral("Reset to Examples"), ButtonStyle::standard);
    QObject::connect(reset, &QPushButton::clicked, reset, [s, confirm = actions.confirmReset] {
        if (confirm && confirm())
            QMetaObject::invokeMethod(s, [s] { resetFormatsToExamples(*s); }, Qt::QueuedConnection);
    });
    line->addWidget(reset);
    block->addRow(footer);
    return block;
}

} // namespace vantrel
