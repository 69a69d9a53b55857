#include "tools/color_picker/page/color_picker_view.h"

#include "kit/ui/notices.h"
#include "kit/ui/page_tab_memory.h"
#include "kit/ui/tool_page.h"
#include "model/permissions/app_permission.h"
#include "platform/core/user_defaults.h"
#include "tools/color_picker/page/color_editor_card.h"
#include "tools/color_picker/page/color_export_sheet.h"
#include "tools/color_picker/page/color_history_section.h"
#include "tools/color_picker/page/color_import_sheet.h"
#include "tools/color_picker/page/your_formats_block.h"
#include "tools/color_picker/views/image_pick_sheet.h"
#include "tools/color_picker/views/template_editor_sheet.h"
#include "tools/color_picker/page/color_picking_block.h"
#include "tools/color_picker/views/color_settings_blocks.h"
#include "tools/color_picker/views/contrast_section.h"
#include "tools/color_picker/views/palettes_section.h"
#include "tools/color_picker/views/shades_section.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr char kSectionKey[] = "colorPickerSection";
constexpr std::array<ColorPickerSection, 4> kSections{ColorPickerSection::history, ColorPickerSection::palettes,
                                                      ColorPickerSection::contrast, ColorPickerSection::shades};

QString capitalised(const QString& raw) { return raw.left(1).toUpper() + raw.mid(1); }

} // namespace

QString colorPickerStatus(const ColorPickerSettings& settings, const std::map<ColorShortcut, QString>& problems) {
    if (!settings.isOn)
        return QStringLiteral("Off");
    if (settings.shortcut && !problems.contains(ColorShortcut::pick))
        return QStringLiteral("On · ") + settings.shortcut->displayString();
    return QStringLiteral("On");
}

ColorPickerSection storedSection(const UserDefaults* defaults) {
    if (!defaults)
        return ColorPickerSection::history;
    return colorPickerSectionFromRaw(defaults->string(QString::fromLatin1(kSectionKey))).value_or(ColorPickerSection::history);
}

void storeSection(UserDefaults* defaults, ColorPickerSection section) {
    if (defaults)
        defaults->setValue(QString::fromLatin1(kSectionKey), rawValue(section));
}

std::optional<ColorPickerSection> takeSectionRequest(ColorPickerStore& store, UserDefaults* defaults, PageTabMemory* tabs) {
    const std::optional<ColorPickerSection> requested = store.requestedSection();
    if (!requested)
        return std::nullopt;
    store.setRequestedSection(std::nullopt);
    storeSection(defaults, *requested);
    if (tabs)
        tabs->remember(PageTabID::use, ToolID::colorPicker);
    return requested;
}

ColorPickerView::ColorPickerView(ColorPickerStore& store, ColorPickerPageServices services, QWidget* parent)
    : QWidget(parent), m_store(store), m_services(std::move(services)), m_defaults(m_services.defaults) {
    setObjectName(QStringLiteral("colorPickerPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    ColorPickerStore* s = &store;

    ToolPage::Options options;
    options.status = colorPickerStatus(store.settings(), store.shortcutProblems());
    options.isOn = Binding<bool>{[s] { return s->settings().isOn; }, [s](bool on) {
                                     ColorPickerSettings next = s->settings();
                                     next.isOn = on;
                                     s->setSettings(next);
                                 }};
    options.footer = QStringLiteral(
        "Stays on your Mac: your picks, history and palettes. Vantrel never keeps a picture of your screen; the frozen "
        "frame used for the loupe is let go as soon as the pick ends.");
    options.tabs = PageTabs{QStringLiteral("Colours"), true};
    auto* pick = new KitButton(QStringLiteral("Pick Colour"), ButtonStyle::prominent);
    pick->setObjectName(QStringLiteral("pickColour"));
    pick->setSymbol(QStringLiteral("eyedropper"), Tone::primary);
    pick->setToolTip(QStringLiteral("Pick a colour anywhere on screen and copy it"));
    pick->setEnabled(!store.isPicking());
    // Runs even while the switch is off; the page's own window is where the pick starts.
    connect(pick, &QPushButton::clicked, this, [s] { s->startPick(PickMode::copy, true); });
    options.actions = pick;
    m_page = new ToolPage(ToolID::colorPicker, std::move(options), m_services.environment);
    m_layout->addWidget(m_page);

    PermissionDescription permission{title(AppPermission::screenRecording), explanation(AppPermission::screenRecording),
                                     needsRelaunch(AppPermission::screenRecording)};
    auto* permissionNotice = new PermissionNotice(
        permission, ToolID::colorPicker,
        QStringLiteral("macOS's own sampler works now. Vantrel's loupe adds formats, nudges and Display P3."),
        m_services.requestScreenRecording, m_services.environment);
    permissionNotice->setObjectName(QStringLiteral("permissionNotice"));
    m_page->addNotice(permissionNotice);
    auto* problemNotice = new ToolNotice(ToolNotice::Kind::warning, std::nullopt, QString());
    problemNotice->setObjectName(QStringLiteral("problemNotice"));
    m_page->addNotice(problemNotice);

    if (!m_services.chooseImage)
        m_services.chooseImage = [this]() -> std::optional<QString> {
            QFileDialog panel(this, QStringLiteral("Choose an image to pick colours from"));
            panel.setFileMode(QFileDialog::ExistingFile);
            panel.setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.webp *.heic *.ppm)"));
            panel.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
                return std::nullopt;
            return panel.selectedFiles().front();
        };
    if (!m_services.confirmResetFormats)
        m_services.confirmResetFormats = [](QWidget* parent) {
            QMessageBox box(parent);
            box.setText(QStringLiteral("Replace your formats with the examples?"));
            auto* reset = box.addButton(QStringLiteral("Reset to Examples"), QMessageBox::DestructiveRole);
            box.addButton(QMessageBox::Cancel);
            box.exec();
            return box.clickedButton() == reset;
        };
    auto* editor = new ColorEditorCard(store, m_services.undo, m_defaults, m_services.readClipboard);
    editor->setChooseImage(m_services.chooseImage);
    m_editor = editor;
    m_page->addTab(PageTabID::use, m_editor);
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("sectionPicker"));
    picker->setAccessibleName(QStringLiteral("Section"));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    for (ColorPickerSection section : kSections) {
        auto* b = new QPushButton(capitalised(rawValue(section)));
        b->setCheckable(true);
        group->addButton(b, int(section));
        pickerRow->addWidget(b);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setSection(ColorPickerSection(id)); });
    column->addWidget(picker, 0, Qt::AlignLeft);
    m_page->addTab(PageTabID::use, sections);

    // Settings blocks are remade from the settings; the shortcut recorders stay, so a recording is not cut short.
    m_settingsBlocks = new QWidget;
    m_settingsBlocks->setObjectName(QStringLiteral("settingsBlocks"));
    auto* blocks = new QVBoxLayout(m_settingsBlocks);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(20);
    m_page->addTab(PageTabID::settings, m_settingsBlocks);
    m_page->addTab(PageTabID::shortcuts, new ColorShortcutsBlock(store, m_services.layouts, m_services.owners));

    connect(&store, &ColorPickerStore::changed, this, [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
    setSection(section());
}

ColorPickerSection ColorPickerView::section() const { return storedSection(m_defaults); }

void ColorPickerView::setSection(ColorPickerSection section) {
    storeSection(m_defaults, section);
    auto* sections = m_page->findChild<QWidget*>(QStringLiteral("sections"));
    if (!sections)
        return;
    if (auto* group = sections->findChild<QButtonGroup*>())
        if (auto* b = group->button(int(section)))
            b->setChecked(true);
    if (auto* old = sections->findChild<QWidget*>(QStringLiteral("sectionView"), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QWidget* view = nullptr;
    switch (section) {
    case ColorPickerSection::history: view = new ColorHistorySection(m_store, m_services.undo, m_services.confirmClearHistory); break;
    case ColorPickerSection::contrast: view = new ContrastSection(m_store); break;
    case ColorPickerSection::shades: {
        auto* shades = new ShadesSection(m_store, m_services.undo);
        shades->setOpenExport(palettesServices().openExport);
        view = shades;
        break;
    }
    case ColorPickerSection::palettes: view = new PalettesSection(m_store, m_services.undo, palettesServices()); break;
    }
    view->setObjectName(QStringLiteral("sectionView"));
    sections->layout()->addWidget(view);
}

PalettesSectionServices ColorPickerView::palettesServices() const {
    PalettesSectionServices services = m_services.palettes;
    if (!services.openExport) {
        ColorPickerStore* s = &m_store;
        UserDefaults* defaults = m_defaults;
        services.openExport = [s, defaults](QWidget* parent, const Palette& palette) {
            auto* sheet = new ColorExportSheet(*s, defaults, palette, {}, parent);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        };
    }
    if (!services.openImport) {
        QPointer<ColorPickerView> self(const_cast<ColorPickerView*>(this));
        services.openImport = [self](QWidget*) {
            if (self) self->openImportSheet(std::nullopt);
        };
    }
    return services;
}

void ColorPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_store.refreshPermission();
    takeRequests();
}

ColorImportSheet* ColorPickerView::openImportSheet(const std::optional<QString>& imagePath, QWidget* over) {
    ColorImportSheet::Services services;
    services.undo = m_services.undo;
    services.readClipboard = m_services.readImportText;
    services.chooseFile = m_services.chooseImportFile;
    services.runInBackground = m_services.runInBackground;
    auto* sheet = new ColorImportSheet(m_store, std::move(services), imagePath, over ? over : this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

TemplateEditorSheet* ColorPickerView::editFormat(const CopyTemplate& format) {
    auto* sheet = new TemplateEditorSheet(m_store, format, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

ImagePickSheet* ColorPickerView::imagePickSheet() const { return m_imagePick.data(); }

void ColorPickerView::takeRequests() {
    if (const std::optional<QString> path = m_store.imageToPick()) {
        m_store.setImageToPick(std::nullopt);
        // One sheet per requested picture.
        if (m_imagePick)
            m_imagePick->close();
        QPointer<ColorPickerView> self(this);
        auto* sheet = new ImagePickSheet(m_store, *path, {}, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_imagePick = sheet;
        QPointer<ImagePickSheet> weakSheet(sheet);
        // The import sheet extracts the picture's palette over the pick sheet.
        sheet->setExtractPalette([self, weakSheet](const QString& picture) {
            if (self && weakSheet)
                self->openImportSheet(picture, weakSheet.data());
        });
        sheet->open();
    }
    if (auto section = takeSectionRequest(m_store, m_defaults, m_services.environment.tabMemory)) {
        setSection(*section);
        m_page->refresh();
    }
}

void ColorPickerView::rebuild() {
    m_pending = false;
    const ColorPickerSettings& settings = m_store.settings();
    if (auto* header = m_page->header())
        header->setStatus(colorPickerStatus(settings, m_store.shortcutProblems()));
    if (auto* pick = m_page->findChild<QWidget*>(QStringLiteral("pickColour")))
        pick->setEnabled(!m_store.isPicking());
    if (auto* notice = m_page->findChild<QWidget*>(QStringLiteral("permissionNotice")))
        notice->setVisible(!m_store.hasPermission() && settings.engine == PickerEngine::automatic);
    if (auto* notice = m_page->findChild<ToolNotice*>(QStringLiteral("problemNotice"))) {
        notice->setVisible(m_store.problem().has_value());
        if (m_store.problem())
            notice->messageLabel()->setText(*m_store.problem());
    }
    auto* blocks = static_cast<QVBoxLayout*>(m_settingsBlocks->layout());
    while (QLayoutItem* item = blocks->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    blocks->addWidget(makeColorPickingBlock(m_store));
    blocks->addWidget(makeCopyFormatBlock(m_store));
    YourFormatsActions formats;
    formats.edit = [this](const CopyTemplate& format) { editFormat(format); };
    formats.confirmReset = [this] { return m_services.confirmResetFormats(this); };
    blocks->addWidget(makeYourFormatsBlock(m_store, std::move(formats)));
    blocks->addWidget(makeColorAppRulesBlock(m_store, m_services.apps, m_services.chooseApps));
    blocks->addWidget(makeColorHistoryBlock(m_store));
    if (isVisible())
        takeRequests();
}

} // namespace vantrel
