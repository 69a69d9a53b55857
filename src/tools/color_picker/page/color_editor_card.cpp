#include "tools/color_picker/page/color_editor_card.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/page_card.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/page/color_export_sheet.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/color_picker_menu_items.h"
#include "tools/color_picker/views/color_sliders.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

QString capitalisedWords(const QString& text) {
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& w : words)
        if (!w.isEmpty())
            w[0] = w[0].toUpper();
    return words.join(QLatin1Char(' '));
}

QFont monospaced(TextStyle style, QFont::Weight weight = QFont::Normal) {
    QFont f = textFont(style, weight);
    f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Drags the editor's colour out of its swatch as plain text.
class SwatchDragSource final : public QObject {
public:
    SwatchDragSource(ColorPickerStore& store, QWidget* swatch) : QObject(swatch), m_store(store) {
        swatch->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                m_pressed = e->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed.reset();
        } else if (event->type() == QEvent::MouseMove && m_pressed) {
            auto* e = static_cast<QMouseEvent*>(event);
            if ((e->position().toPoint() - *m_pressed).manhattanLength() >= QApplication::startDragDistance()) {
                m_pressed.reset();
                auto* drag = new QDrag(widget);
                drag->setMimeData(editorSwatchDragData(m_store.editorColor()));
                drag->setPixmap(widget->grab().scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                drag->exec(Qt::CopyAction);
                return true;
            }
        }
        return false;
    }

private:
    ColorPickerStore& m_store;
    std::optional<QPoint> m_pressed;
};

} // namespace

QMimeData* editorSwatchDragData(const ColorValue& color) {
    auto* data = new QMimeData;
    data->setText(cssColorText(color));
    return data;
}

QString originText(const ColorOrigin& origin, const ColorValue& color) {
    using Kind = ColorOrigin::Kind;
    switch (origin.kind) {
    case Kind::screen:
    case Kind::systemSampler: {
        const QString prefix = origin.kind == Kind::screen ? QStringLiteral("Picked with Vantrel's loupe")
                                                           : QStringLiteral("Picked with macOS's sampler");
        const QString profile = origin.profile.value_or(QStringLiteral("an unknown profile"));
        if (!origin.isProfileVerified)
            return prefix + QStringLiteral(". The screen had no colour profile, so ") + profile +
                   QStringLiteral(" was assumed: treat the value as approximate.");
        QString text = prefix + QStringLiteral(", read in ") + profile;
        if (origin.sourceComponents) {
            QStringList parts;
            for (double c : *origin.sourceComponents)
                parts << formatDecimal(3, true, c);
            text += QStringLiteral(" as ") + parts.join(QStringLiteral(", "));
        }
        return text + QStringLiteral(".");
    }
    case Kind::image:
        return origin.isProfileVerified
                   ? QStringLiteral("From an image, read in ") + origin.profile.value_or(QStringLiteral("its profile")) +
                         QStringLiteral(".")
                   : QStringLiteral("From an image with no colour profile, read as sRGB.");
    case Kind::typed:
        return color.space == RGBSpace::displayP3 ? QStringLiteral("A Display P3 colour.") : QStringLiteral("An sRGB colour.");
    case Kind::imported: return QStringLiteral("Imported.");
    case Kind::generated: return QStringLiteral("Generated.");
    }
    return {};
}

EditorInput readEditorInput(const QString& input) {
    auto parsed = ColorParser::parse(input);
    if (!parsed)
        return {std::nullopt, parsed.error().message + QStringLiteral(" The colour above is unchanged.")};
    EditorInput result{parsed.value(), std::nullopt};
    if (parsed.value().wasMapped)
        result.problem = QStringLiteral("That colour is wider than Display P3, so it was mapped into Display P3.");
    return result;
}

void copyInFormat(ColorPickerStore& store, const ColorValue& color, const std::optional<FormatChoice>& format) {
    store.copyColor(color, format, std::nullopt, ColorPickerStore::typedOrigin());
}

ColorEditorCard::ColorEditorCard(ColorPickerStore& store, UndoManager* undo, UserDefaults* defaults,
                                 std::function<std::optional<QString>()> readClipboard, QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo), m_defaults(defaults), m_readClipboard(std::move(readClipboard)),
      m_lastColor(store.editorColor()) {
    setObjectName(QStringLiteral("colorEditorCard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &ColorPickerStore::changed, this, [this] {
        // A colour change from elsewhere empties the field, unless the user is typing in it.
        if (m_store.editorColor() != m_lastColor) {
            m_lastColor = m_store.editorColor();
            if (!(m_field && m_field->hasFocus())) {
                m_input.clear();
                m_problem.reset();
            }
        }
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
}

void ColorEditorCard::setInput(const QString& text) {
    m_input = text;
    // Live parse: a readable colour is taken at once; no message while typing.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_problem.reset();
        return;
    }
    const EditorInput read = readEditorInput(trimmed);
    if (!read.parsed)
        return;
    m_problem = read.problem;
    m_lastColor = read.parsed->color;
    m_store.setEditor(read.parsed->color, ColorPickerStore::typedOrigin());
}

void ColorEditorCard::commitInput() {
    const EditorInput read = readEditorInput(m_input);
    m_problem = read.problem;
    if (read.parsed) {
        m_lastColor = read.parsed->color;
        m_store.setEditor(read.parsed->color, ColorPickerStore::typedOrigin());
    }
    rebuild();
}

void ColorEditorCard::pasteInput() {
    m_input = m_readClipboard ? m_readClipboard().value_or(QString()) : QString();
    commitInput();
}

void ColorEditorCard::pickFromImage() {
    if (!m_chooseImage)
        return;
    const std::optional<QString> path = m_chooseImage();
    if (!path)
        return;
    m_store.setImageToPick(*path);
    if (m_store.openPage)
        m_store.openPage();
}

void ColorEditorCard::setShowsAllFormats(bool shows) {
    m_showsAllFormats = shows;
    rebuild();
}

void ColorEditorCard::rebuild() {
    m_pending = false;
    const bool typing = m_field && m_field->hasFocus();
    const int cursor = m_field ? m_field->cursorPosition() : 0;
    if (!m_sliders)
        m_sliders = new ColorSliders(m_store, m_defaults);
    m_sliders->setParent(nullptr);
    if (m_body) {
        // Out of the tree at once, so nothing finds the old rows; deleted once its events are done.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    const ColorValue color = m_store.editorColor();
    const ColorPickerSettings& settings = m_store.settings();
    ColorPickerStore* s = &m_store;

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    auto* swatch = new SwatchView(color, 14);
    swatch->setObjectName(QStringLiteral("editorSwatch"));
    swatch->setFixedSize(168, 168);
    swatch->setAccessibleName(QStringLiteral("Selected colour: ") + descriptiveName(color));
    swatch->setAccessibleDescription(formatText(ColorFormat::hex, color, settings.options()));
    swatch->setCursor(Qt::OpenHandCursor);
    new SwatchDragSource(m_store, swatch);
    left->addWidget(swatch);
    auto* name = new TextLabel(capitalisedWords(descriptiveName(color)), TextStyle::headline);
    name->setObjectName(QStringLiteral("colourName"));
    left->addWidget(name);
    auto* origin = new TextLabel(originText(m_store.editorOrigin(), color), TextStyle::caption, Tone::secondary);
    origin->setObjectName(QStringLiteral("origin"));
    origin->setWraps(true);
    origin->setFixedWidth(168);
    left->addWidget(origin);
    left->addStretch(1);
    row->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    // Format row.
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(8);
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("format"));
    picker->setAccessibleName(QStringLiteral("Format"));
    picker->setToolTip(QStringLiteral("The format picks and Copy use"));
    const std::vector<FormatChoice> choices = settings.formatChoices();
    const FormatChoice current = settings.resolved(settings.format);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i == allColorFormats().size())
            picker->insertSeparator(picker->count());
        picker->addItem(settings.displayName(choices[i]), int(i));
        if (choices[i] == current)
            picker->setCurrentIndex(picker->count() - 1);
    }
    connect(picker, &QComboBox::activated, this, [s, picker, choices](int index) {
        const int i = picker->itemData(index).toInt();
        ColorPickerSettings next = s->settings();
        next.format = choices[std::size_t(i)];
        s->setSettings(next);
    });
    formatRow->addWidget(picker);
    const QString value = settings.render(color, settings.format);
    auto* copy = new KitButton(QStringLiteral("Copy"), ButtonStyle::prominent);
    copy->setSymbol(QStringLiteral("doc.on.doc"), Tone::primary);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copy->setToolTip(QStringLiteral("Copy ") + value + QStringLiteral(" (⇧⌘C)"));
    connect(copy, &QPushButton::clicked, this, [s] { copyInFormat(*s, s->editorColor(), std::nullopt); });
    formatRow->addWidget(copy);
    auto* add = new QToolButton;
    add->setText(QStringLiteral("Add to Palette"));
    add->setPopupMode(QToolButton::InstantPopup);
    add->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(add);
    UndoManager* undo = m_undo;
    for (const Palette& p : m_store.library().palettes())
        menu->addAction(p.name, this, [s, undo, id = p.id] { addToPalette(*s, s->editorColor(), id, undo); });
    if (!m_store.library().palettes().empty())
        menu->addSeparator();
    menu->addAction(QStringLiteral("New Palette"), this, [s, undo] { addToNewPalette(*s, s->editorColor(), undo); });
    add->setMenu(menu);
    formatRow->addWidget(add);
    formatRow->addStretch(1);
    right->addLayout(formatRow);

    auto* valueLabel = new TextLabel(value);
    valueLabel->setObjectName(QStringLiteral("value"));
    valueLabel->setFontExplicit(monospaced(TextStyle::title3, QFont::Medium));
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setMaximumLines(2);
    valueLabel->setAccessibleName(QStringLiteral("Value: ") + value);
    right->addWidget(valueLabel);
    if (current.kind == FormatChoice::Kind::builtIn) {
        auto* caption = new TextLabel(summary(current.format), TextStyle::caption, Tone::secondary);
        caption->setObjectName(QStringLiteral("formatCaption"));
        caption->setWraps(true);
        right->addWidget(caption);
    }
    if (settings.isMapped(color, settings.format)) {
        auto* warn = new QHBoxLayout;
        warn->setSpacing(8);
        auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13);
        symbol->setColor(brand::warning());
        warn->addWidget(symbol, 0, Qt::AlignTop);
        auto* text = new TextLabel(
            QStringLiteral("Mapped to sRGB. This colour is outside sRGB, so this format shows the nearest sRGB colour."),
            TextStyle::callout);
        text->setObjectName(QStringLiteral("mappedWarning"));
        text->setColor(brand::warning());
        text->setWraps(true);
        warn->addWidget(text, 1);
        auto* p3 = new KitButton(QStringLiteral("Copy Display P3"), ButtonStyle::standard);
        p3->setSmall(true);
        connect(p3, &QPushButton::clicked, this,
                [s] { copyInFormat(*s, s->editorColor(), FormatChoice::builtIn(ColorFormat::displayP3)); });
        warn->addWidget(p3, 0, Qt::AlignTop);
        right->addLayout(warn);
    }
    // Input.
    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(8);
    m_field = new QLineEdit(m_input);
    m_field->setObjectName(QStringLiteral("colourValue"));
    m_field->setPlaceholderText(QStringLiteral("Paste or type a colour: #1A68EA, rgb(…), oklch(…)"));
    m_field->setAccessibleName(QStringLiteral("Colour value"));
    m_field->setFont(monospaced(TextStyle::body));
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { setInput(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        QMetaObject::invokeMethod(this, [this] { commitInput(); }, Qt::QueuedConnection);
    });
    inputRow->addWidget(m_field, 1);
    auto* paste = new KitButton(QStringLiteral("Paste"), ButtonStyle::standard);
    paste->setToolTip(QStringLiteral("Use the colour on the clipboard"));
    connect(paste, &QPushButton::clicked, this, [this] { pasteInput(); });
    inputRow->addWidget(paste);
    right->addLayout(inputRow);
    if (m_problem) {
        auto* problemRow = new QHBoxLayout;
        auto* symbol = new SymbolView(QStringLiteral("exclamationmark.circle"), 11);
        symbol->setColor(brand::warning());
        problemRow->addWidget(symbol, 0, Qt::AlignTop);
        auto* problem = new TextLabel(*m_problem, TextStyle::caption);
        problem->setObjectName(QStringLiteral("inputProblem"));
        problem->setColor(brand::warning());
        problem->setWraps(true);
        problemRow->addWidget(problem, 1);
        right->addLayout(problemRow);
    }
    right->addWidget(m_sliders);
    m_sliders->show();
    // Links.
    auto* links = new QHBoxLayout;
    links->setSpacing(12);
    auto link = [&](const QString& title, const QString& symbol, std::function<void()> run) {
        auto* b = new KitButton(title, ButtonStyle::link);
        b->setSymbol(symbol, Tone::primary);
        connect(b, &QPushButton::clicked, this, std::move(run));
        links->addWidget(b);
    };
    link(QStringLiteral("Check Contrast"), QStringLiteral("circle.lefthalf.filled"), [s] {
        s->contrast().setText(s->editorColor());
        s->setRequestedSection(ColorPickerSection::contrast);
    });
    link(QStringLiteral("Make Shades"), QStringLiteral("square.stack.3d.down.forward"), [s] {
        s->setShadeSeed(s->editorColor());
        s->setRequestedSection(ColorPickerSection::shades);
    });
    QPointer<ColorEditorCard> self(this);
    link(QStringLiteral("Pick from Image"), QStringLiteral("photo"), [self] {
        // Queued: the panel runs its own loop, and the card may be rebuilt meanwhile.
        QMetaObject::invokeMethod(self, [self] { if (self) self->pickFromImage(); }, Qt::QueuedConnection);
    });
    UserDefaults* defaults = m_defaults;
    link(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), [s, defaults, self] {
        // A one-colour palette that is not added to the library.
        const QString name = suggestedSwatchName(s->editorColor());
        Palette palette;
        palette.id = QUuid::createUuid();
        palette.name = name;
        palette.created = QDateTime::currentDateTimeUtc();
        palette.swatches.push_back({QUuid::createUuid(), name, QString(), s->editorColor()});
        auto* sheet = new ColorExportSheet(*s, defaults, palette, {}, self);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    links->addStretch(1);
    right->addLayout(links);
    // All Formats.
    auto* disclosure = new QToolButton;
    disclosure->setObjectName(QStringLiteral("allFormats"));
    disclosure->setText(QStringLiteral("All Formats"));
    disclosure->setCheckable(true);
    disclosure->setChecked(m_showsAllFormats);
    disclosure->setArrowType(m_showsAllFormats ? Qt::DownArrow : Qt::RightArrow);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setAutoRaise(true);
    connect(disclosure, &QToolButton::toggled, this, [this](bool on) {
        QMetaObject::invokeMethod(this, [this, on] { setShowsAllFormats(on); }, Qt::QueuedConnection);
    });
    right->addWidget(disclosure, 0, Qt::AlignLeft);
    if (m_showsAllFormats) {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("allFormatsList"));
        auto* grid = new QGridLayout(list);
        grid->setContentsMargins(0, 6, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(6);
        int r = 0;
        for (const FormatChoice& choice : choices) {
            const QString title = settings.displayName(choice);
            grid->addWidget(new TextLabel(title, TextStyle::body, Tone::secondary), r, 0);
            auto* text = new TextLabel(settings.render(color, choice));
            text->setFontExplicit(monospaced(TextStyle::body));
            text->setOneLine(Qt::ElideMiddle);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(text, r, 1);
            auto* copyRow = new KitButton(QStringLiteral("Copy"), ButtonStyle::standard);
            copyRow->setSmall(true);
            copyRow->setAccessibleName(QStringLiteral("Copy ") + title);
            connect(copyRow, &QPushButton::clicked, this, [s, choice] { copyInFormat(*s, s->editorColor(), choice); });
            grid->addWidget(copyRow, r, 2);
            ++r;
        }
        grid->setColumnStretch(1, 1);
        right->addWidget(list);
    }
    row->addLayout(right, 1);

    m_body = new PageCard(18, content);
    m_layout->addWidget(m_body);
    // A colour typed in the field is taken while typing; the field keeps the keyboard.
    if (typing) {
        m_field->setFocus();
        m_field->setCursorPosition(cursor);
    }
}

} // namespace vantrel
