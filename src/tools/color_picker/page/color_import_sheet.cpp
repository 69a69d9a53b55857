#include "tools/color_picker/page/color_import_sheet.h"

#include "kit/base/checked_file.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/image_file.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringDecoder>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {
namespace {

const QString kTooBig = QStringLiteral("That file is too big to read colours from.");
const QString kImageProblem = QStringLiteral("That image couldn't be opened.");

QString quoted(const QString& text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

QFont monospaced(TextStyle style) {
    QFont f = textFont(style);
    f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Up to two extensions off: brand.tokens.json gives brand.
QString withoutTwoExtensions(const QString& fileName) {
    QString name = fileName;
    for (int i = 0; i < 2; ++i) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            break;
        name.truncate(dot);
    }
    return name;
}

QString decodedUTF8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

QString rawValue(ImportAction action) {
    switch (action) {
    case ImportAction::add: return QStringLiteral("add");
    case ImportAction::skip: return QStringLiteral("skip");
    case ImportAction::replace: return QStringLiteral("replace");
    }
    return {};
}

QString title(ImportAction action) {
    switch (action) {
    case ImportAction::add: return QStringLiteral("Add");
    case ImportAction::skip: return QStringLiteral("Skip");
    case ImportAction::replace: return QStringLiteral("Replace");
    }
    return {};
}

QString suggestedPaletteName(const QString& name) {
    QStringList words = QString(name).replace(QLatin1Char('-'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString& w : words)
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

void ImportSheetState::apply(const PaletteImporter::Result& result, const PaletteLibrary& library) {
    rows.clear();
    for (const ImportedColor& c : result.colors)
        rows.push_back({QUuid::createUuid(), c.name.isEmpty() ? suggestedSwatchName(c.color) : c.name, c.note, c.color,
                        c.wasMapped, ImportAction::add});
    problems = result.problems;
    kind = result.kind;
    if (result.name && !result.name->isEmpty())
        newName = suggestedPaletteName(*result.name);
    hasParsed = true;
    resetActions(library);
}

void ImportSheetState::setDestination(const std::optional<QUuid>& id, const PaletteLibrary& library) {
    destination = id;
    resetActions(library);
}

void ImportSheetState::resetActions(const PaletteLibrary& library) {
    const std::optional<Palette> palette = destinationPalette(library);
    for (ImportRow& row : rows) {
        bool held = false;
        if (palette)
            for (const Swatch& s : palette->swatches)
                held = held || s.color.looksSame(row.color);
        row.action = held ? ImportAction::skip : ImportAction::add;
    }
}

std::optional<Palette> ImportSheetState::destinationPalette(const PaletteLibrary& library) const {
    if (!destination)
        return std::nullopt;
    return library.palette(destination);
}

std::optional<Swatch> ImportSheetState::swatchNamed(const PaletteLibrary& library, const QString& name) const {
    const std::optional<Palette> palette = destinationPalette(library);
    if (!palette)
        return std::nullopt;
    for (const Swatch& s : palette->swatches)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

std::optional<QString> ImportSheetState::rowNote(const PaletteLibrary& library, const ImportRow& row) const {
    const std::optional<Palette> palette = destinationPalette(library);
    if (!palette)
        return std::nullopt;
    for (const Swatch& s : palette->swatches)
        if (s.color.looksSame(row.color))
            return QStringLiteral("Already here as ") + quoted(s.name);
    if (swatchNamed(library, row.name)) {
        if (row.action == ImportAction::replace)
            return QStringLiteral("Replaces the colour with this name");
        return QStringLiteral("Name taken: added as ") + quoted(palette->uniqueSwatchName(row.name));
    }
    return std::nullopt;
}

std::pair<QString, bool> ImportSheetState::rowStatus(const PaletteLibrary& library, const ImportRow& row) const {
    if (auto note = rowNote(library, row))
        return {*note, true};
    return {row.wasMapped ? QStringLiteral("Mapped into Display P3") : QStringLiteral("New"), false};
}

QString ImportSheetState::importTitle() const {
    const auto n = std::count_if(rows.begin(), rows.end(), [](const ImportRow& r) { return r.action != ImportAction::skip; });
    if (n == 0)
        return QStringLiteral("Import");
    return QStringLiteral("Import ") + QString::number(n) + QStringLiteral(" Colour") + (n == 1 ? QString() : QStringLiteral("s"));
}

bool ImportSheetState::canImport() const {
    return std::any_of(rows.begin(), rows.end(), [](const ImportRow& r) { return r.action != ImportAction::skip; });
}

QString ImportSheetState::header() const {
    if (kind.isEmpty() || rows.empty())
        return {};
    const std::size_t n = rows.size();
    return QStringLiteral("Found ") + QString::number(n) + QStringLiteral(" colour") + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" (") + kind + QStringLiteral(").");
}

bool ImportSheetState::importFile(const QString& path, const PaletteLibrary& library) {
    const QFileInfo info(path);
    if (isImageFileName(path)) {
        image = readImageFile(path);
        imageName = info.fileName();
        newName = info.completeBaseName();
        if (image)
            return true;
        problems = QStringList{kImageProblem};
        hasParsed = true;
        return false;
    }
    image.reset();
    if (info.suffix().toLower() == QLatin1String("clr")) {
        apply(ColorListFile::read(path), library);
        return false;
    }
    // Read whole, so bounded: a wrong choice must not freeze or exhaust the app.
    const auto bytes = readOutsideFile(path, kMaxImportTextSize, FollowLinks::yes);
    if (!bytes && bytes.error().problem == OutsideFileProblem::tooLarge) {
        problems = QStringList{kTooBig};
        hasParsed = true;
        return false;
    }
    text = bytes ? decodedUTF8(bytes.value()) : QString();
    if (newName == QLatin1String("Imported Colours"))
        newName = withoutTwoExtensions(info.fileName());
    apply(PaletteImporter::read(text), library);
    return false;
}

PaletteImporter::Result ImportSheetState::extractionResult(const ImagePalette::Result& extracted) const {
    PaletteImporter::Result result;
    for (const ImagePalette::Entry& e : extracted.colors) {
        const QString note = QString::number(std::lround(e.share * 100)) + QStringLiteral("% of the image");
        result.colors.push_back({QUuid::createUuid(), suggestedSwatchName(e.color), note, e.color, false});
    }
    result.name = newName;
    result.kind = QStringLiteral("image");
    if (extracted.profile)
        result.kind += QStringLiteral(", read in ") + *extracted.profile;
    return result;
}

void mergeRows(Palette& palette, const std::vector<ImportRow>& rows) {
    for (const ImportRow& row : rows) {
        if (row.action == ImportAction::replace) {
            auto it = std::find_if(palette.swatches.begin(), palette.swatches.end(),
                                   [&](const Swatch& s) { return s.name.compare(row.name, Qt::CaseInsensitive) == 0; });
            if (it != palette.swatches.end()) {
                it->color = row.color;
                if (!row.note.isEmpty())
                    it->note = row.note;
                continue;
            }
        }
        palette.swatches.push_back({QUuid::createUuid(), palette.uniqueSwatchName(row.name), row.note, row.color});
    }
}

bool importColours(ColorPickerStore& store, const ImportSheetState& state, UndoManager* undo) {
    std::vector<ImportRow> rows;
    std::copy_if(state.rows.begin(), state.rows.end(), std::back_inserter(rows),
                 [](const ImportRow& r) { return r.action != ImportAction::skip; });
    if (rows.empty())
        return false;
    PaletteLibrary& library = store.library();
    if (!state.destination) {
        Palette palette;
        palette.id = QUuid::createUuid();
        palette.name = library.uniqueName(state.newName);
        palette.created = QDateTime::currentDateTimeUtc();
        // Replace means nothing in a new palette: every row is a swatch.
        for (const ImportRow& row : rows)
            palette.swatches.push_back({QUuid::createUuid(), palette.uniqueSwatchName(row.name), row.note, row.color});
        library.update(QStringLiteral("New Palette"), undo, [&](std::vector<Palette>& all) { all.push_back(palette); });
        library.setActiveID(palette.id);
    } else {
        const QUuid id = *state.destination;
        library.update(QStringLiteral("Import Colours"), undo,
                       [&](std::vector<Palette>& all) { modifyPalette(all, id, [&](Palette& p) { mergeRows(p, rows); }); });
        library.setActiveID(id);
    }
    store.setRequestedSection(ColorPickerSection::palettes);
    return true;
}

ColorImportSheet::ColorImportSheet(ColorPickerStore& store, Services services, std::optional<QString> imagePath,
                                   QWidget* parent)
    : QDialog(parent), m_store(store), m_services(std::move(services)), m_imagePath(std::move(imagePath)) {
    setObjectName(QStringLiteral("importSheet"));
    setWindowTitle(QStringLiteral("Import Colours"));
    setFixedWidth(600);
    if (!m_services.chooseFile)
        m_services.chooseFile = [this]() -> std::optional<QString> {
            const QString path = QFileDialog::getOpenFileName(
                this, QStringLiteral("Choose Design Tokens JSON, CSS, a text file, an Apple Color List, or an image"), QString(),
                QStringLiteral("Colours (*.json *.txt *.text *.css *.clr *.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.webp "
                               "*.heic);;All files (*)"));
            return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
        };
    if (!m_services.runInBackground)
        m_services.runInBackground = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    rebuild();
}

void ColorImportSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_imagePath)
        QMetaObject::invokeMethod(this, [this] { importFile(*m_imagePath); }, Qt::QueuedConnection);
}

void ColorImportSheet::setText(const QString& text) {
    m_state.text = text;
    if (m_find)
        m_find->setEnabled(!text.trimmed().isEmpty());
}

void ColorImportSheet::pasteText() {
    if (m_services.readClipboard)
        if (auto text = m_services.readClipboard())
            m_state.text = *text;
    m_state.apply(PaletteImporter::read(m_state.text), m_store.library());
    rebuild();
}

void ColorImportSheet::findColours() {
    m_state.apply(PaletteImporter::read(m_state.text), m_store.library());
    rebuild();
}

void ColorImportSheet::chooseFile() {
    if (auto path = m_services.chooseFile())
        importFile(*path);
}

void ColorImportSheet::importFile(const QString& path) {
    const bool extract = m_state.importFile(path, m_store.library());
    rebuild();
    if (extract)
        startExtraction();
}

void ColorImportSheet::setImageCount(int count) {
    const int clamped = std::clamp(count, ImportSheetState::kMinImageCount, ImportSheetState::kMaxImageCount);
    if (clamped == m_state.imageCount)
        return;
    m_state.imageCount = clamped;
    startExtraction();
}

void ColorImportSheet::startExtraction() {
    if (!m_state.image)
        return;
    // Only the newest request's colours are shown; an older result arriving late is dropped.
    const int generation = ++m_generation;
    ++m_pending;
    QPointer<ColorImportSheet> self(this);
    m_services.runInBackground([self, generation, image = *m_state.image, count = m_state.imageCount] {
        ImagePalette::Result result = ImagePalette::extract(image, count);
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, result = std::move(result)] {
                if (!self)
                    return;
                --self->m_pending;
                if (generation != self->m_generation || !self->m_state.image)
                    return;
                self->m_state.apply(self->m_state.extractionResult(result), self->m_store.library());
                self->rebuild();
            },
            Qt::QueuedConnection);
    });
}

void ColorImportSheet::setDestination(const std::optional<QUuid>& id) {
    m_state.setDestination(id, m_store.library());
    rebuild();
}

void ColorImportSheet::setRowName(std::size_t row, const QString& name) {
    if (row >= m_state.rows.size())
        return;
    m_state.rows[row].name = name;
    refreshRow(row);
}

void ColorImportSheet::setRowAction(std::size_t row, ImportAction action) {
    if (row >= m_state.rows.size())
        return;
    m_state.rows[row].action = action;
    refreshRow(row);
    refreshFooter();
}

void ColorImportSheet::importAndClose() {
    importColours(m_store, m_state, m_services.undo);
    accept();
}

void ColorImportSheet::refreshRow(std::size_t row) {
    if (row >= m_rowWidgets.size())
        return;
    const ImportRow& r = m_state.rows[row];
    const RowWidgets& w = m_rowWidgets[row];
    const auto [status, isNote] = m_state.rowStatus(m_store.library(), r);
    w.status->setText(status);
    if (isNote)
        w.status->setColor(brand::warning());
    else
        w.status->setTone(Tone::secondary);
    // Replace is offered only while the destination has a swatch of the row's name.
    const bool offersReplace = m_state.swatchNamed(m_store.library(), r.name).has_value();
    QSignalBlocker block(w.action);
    w.action->clear();
    for (ImportAction a : {ImportAction::add, ImportAction::skip, ImportAction::replace})
        if (a != ImportAction::replace || offersReplace)
            w.action->addItem(title(a), int(a));
    w.action->setCurrentIndex(w.action->findData(int(r.action)));
}

void ColorImportSheet::refreshFooter() {
    if (!m_import)
        return;
    m_import->setText(m_state.importTitle());
    m_import->setEnabled(m_state.canImport());
}

void ColorImportSheet::rebuild() {
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_rowWidgets.clear();
    m_textEdit = nullptr;
    m_find = nullptr;
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new TextLabel(QStringLiteral("Import Colours"), TextStyle::title2);
    heading->setTextStyle(TextStyle::title2, QFont::DemiBold);
    column->addWidget(heading);

    if (m_state.image) {
        auto* bar = new QHBoxLayout;
        auto* symbol = new SymbolView(QStringLiteral("photo"), 13);
        symbol->setTone(Tone::secondary);
        bar->addWidget(symbol);
        auto* label = new TextLabel(QStringLiteral("Main colours of ") + m_state.imageName);
        label->setObjectName(QStringLiteral("imageBar"));
        bar->addWidget(label);
        bar->addStretch(1);
        auto* stepper = new QSpinBox;
        stepper->setObjectName(QStringLiteral("imageCount"));
        stepper->setRange(ImportSheetState::kMinImageCount, ImportSheetState::kMaxImageCount);
        stepper->setSingleStep(1);
        stepper->setSuffix(QStringLiteral(" colours"));
        stepper->setValue(m_state.imageCount);
        connect(stepper, &QSpinBox::valueChanged, this, [this](int n) { setImageCount(n); });
        bar->addWidget(stepper);
        auto* another = new KitButton(QStringLiteral("Choose Another"), ButtonStyle::standard);
        connect(another, &QPushButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, [this] { chooseFile(); }, Qt::QueuedConnection); });
        bar->addWidget(another);
        column->addLayout(bar);
    } else {
        auto* intro = new TextLabel(
            QStringLiteral("Paste HEX values, CSS colours or variables, or Design Tokens JSON, or open a file."),
            TextStyle::body, Tone::secondary);
        intro->setWraps(true);
        column->addWidget(intro);
        m_textEdit = new QPlainTextEdit(m_state.text);
        m_textEdit->setObjectName(QStringLiteral("importText"));
        m_textEdit->setAccessibleName(QStringLiteral("Text to import"));
        m_textEdit->setFont(monospaced(TextStyle::body));
        m_textEdit->setFixedHeight(110);
        connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] { setText(m_textEdit->toPlainText()); });
        column->addWidget(m_textEdit);
        auto* buttons = new QHBoxLayout;
        auto* paste = new KitButton(QStringLiteral("Paste"), ButtonStyle::standard);
        connect(paste, &QPushButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, [this] { pasteText(); }, Qt::QueuedConnection); });
        buttons->addWidget(paste);
        auto* open = new KitButton(QStringLiteral("Open File"), ButtonStyle::standard);
        connect(open, &QPushButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, [this] { chooseFile(); }, Qt::QueuedConnection); });
        buttons->addWidget(open);
        buttons->addStretch(1);
        m_find = new KitButton(QStringLiteral("Find Colours"), ButtonStyle::standard);
        m_find->setEnabled(!m_state.text.trimmed().isEmpty());
        connect(m_find, &QPushButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, [this] { findColours(); }, Qt::QueuedConnection); });
        buttons->addWidget(m_find);
        column->addLayout(buttons);
    }

    const PaletteLibrary& library = m_store.library();
    if (m_state.hasParsed) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.12);"));
        column->addWidget(divider);
        if (const QString header = m_state.header(); !header.isEmpty()) {
            auto* found = new TextLabel(header, TextStyle::headline);
            found->setObjectName(QStringLiteral("importHeader"));
            column->addWidget(found);
        }
        for (const QString& problem : m_state.problems) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), 11);
            symbol->setColor(brand::warning());
            line->addWidget(symbol, 0, Qt::AlignTop);
            auto* text = new TextLabel(problem, TextStyle::caption);
            text->setObjectName(QStringLiteral("importProblem"));
            text->setColor(brand::warning());
            text->setWraps(true);
            line->addWidget(text, 1);
            column->addLayout(line);
        }
        if (!m_state.rows.empty()) {
            auto* into = new QHBoxLayout;
            into->addWidget(new TextLabel(QStringLiteral("Into")));
            auto* destination = new QComboBox;
            destination->setObjectName(QStringLiteral("destination"));
            destination->setAccessibleName(QStringLiteral("Into"));
            destination->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            destination->addItem(QStringLiteral("A New Palette"), QString());
            destination->insertSeparator(1);
            for (const Palette& p : library.palettes()) {
                destination->addItem(p.name, p.id.toString());
                if (m_state.destination == p.id)
                    destination->setCurrentIndex(destination->count() - 1);
            }
            connect(destination, &QComboBox::activated, this, [this, destination](int index) {
                const QString raw = destination->itemData(index).toString();
                const std::optional<QUuid> id = raw.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(raw));
                if (id == m_state.destination)
                    return;
                QMetaObject::invokeMethod(this, [this, id] { setDestination(id); }, Qt::QueuedConnection);
            });
            into->addWidget(destination);
            if (!m_state.destination) {
                auto* name = new QLineEdit(m_state.newName);
                name->setObjectName(QStringLiteral("paletteName"));
                name->setPlaceholderText(QStringLiteral("Palette Name"));
                name->setMaximumWidth(280);
                connect(name, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.newName = text; });
                into->addWidget(name, 1);
            }
            into->addStretch(1);
            column->addLayout(into);

            auto* list = new QWidget;
            auto* lines = new QVBoxLayout(list);
            lines->setContentsMargins(0, 0, 8, 0);
            lines->setSpacing(4);
            const FormatChoice hex = FormatChoice::builtIn(ColorFormat::hex);
            for (std::size_t i = 0; i < m_state.rows.size(); ++i) {
                const ImportRow& row = m_state.rows[i];
                auto* line = new QHBoxLayout;
                line->setSpacing(10);
                auto* swatch = new SwatchView(row.color, 5);
                swatch->setFixedSize(26, 26);
                swatch->setAccessibleName(descriptiveName(row.color));
                line->addWidget(swatch);
                auto* name = new QLineEdit(row.name);
                name->setPlaceholderText(QStringLiteral("Name"));
                name->setFixedWidth(160);
                connect(name, &QLineEdit::textEdited, this, [this, i](const QString& text) { setRowName(i, text); });
                line->addWidget(name);
                auto* value = new TextLabel(m_store.settings().render(row.color, hex));
                value->setFontExplicit(monospaced(TextStyle::callout));
                value->setFixedWidth(90);
                line->addWidget(value);
                auto* status = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
                status->setObjectName(QStringLiteral("rowStatus"));
                status->setOneLine(Qt::ElideRight);
                line->addWidget(status, 1);
                auto* action = new QComboBox;
                action->setObjectName(QStringLiteral("rowAction"));
                action->setAccessibleName(QStringLiteral("Action"));
                action->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                connect(action, &QComboBox::activated, this, [this, i, action](int index) {
                    setRowAction(i, ImportAction(action->itemData(index).toInt()));
                });
                line->addWidget(action);
                lines->addLayout(line);
                m_rowWidgets.push_back({status, action});
                refreshRow(i);
            }
            lines->addStretch(1);
            auto* scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("importRows"));
            scroll->setWidget(list);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            scroll->setFixedHeight(std::clamp(list->sizeHint().height(), 120, 260));
            column->addWidget(scroll);
        }
    }

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new KitButton(QStringLiteral("Cancel"), ButtonStyle::standard);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_import = new KitButton(m_state.importTitle(), ButtonStyle::prominent);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setDefault(true);
    connect(m_import, &QPushButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, [this] { importAndClose(); }, Qt::QueuedConnection); });
    footer->addWidget(m_import);
    column->addLayout(footer);
    refreshFooter();
    layout()->addWidget(m_body);
    // Its height follows the content; the width stays fixed.
    QMetaObject::invokeMethod(this, [this] { adjustSize(); }, Qt::QueuedConnection);
}

} // namespace vantrel
