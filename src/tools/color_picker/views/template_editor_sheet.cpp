#include "tools/color_picker/views/template_editor_sheet.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace vantrel {
namespace {

QFont monospaced(TextStyle style) {
    QFont f = textFont(style);
    f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

bool blank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

// One placeholder of the grid: its key in braces and what it stands for.
class PlaceholderButton final : public QPushButton {
public:
    PlaceholderButton(const TemplateEngine::Placeholder& p, QWidget* parent = nullptr) : QPushButton(parent) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("{") + p.key + QStringLiteral("}"));
        setAccessibleDescription(p.detail);
        setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(6);
        auto* key = new TextLabel(QStringLiteral("{") + p.key + QStringLiteral("}"));
        key->setFontExplicit(monospaced(TextStyle::callout));
        key->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(key);
        auto* detail = new TextLabel(p.detail, TextStyle::caption, Tone::secondary);
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(detail, 1);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

} // namespace

QString templatePreview(const ColorPickerSettings& settings, const QString& body, const ColorValue& color) {
    return renderTemplate(body, color, QStringLiteral("Brand Blue"), settings.options());
}

ColorPickerSettings withSavedTemplate(ColorPickerSettings settings, const CopyTemplate& original, const QString& name,
                                      const QString& body) {
    CopyTemplate saved = original;
    saved.name = blank(name) ? QStringLiteral("Format") : name;
    saved.body = body;
    auto it = std::find_if(settings.templates.begin(), settings.templates.end(),
                           [&](const CopyTemplate& t) { return t.id == original.id; });
    if (it != settings.templates.end())
        *it = saved;
    else
        settings.templates.push_back(saved);
    return settings;
}

TemplateEditorSheet::TemplateEditorSheet(ColorPickerStore& store, CopyTemplate original, QWidget* parent)
    : QDialog(parent), m_store(store), m_template(std::move(original)) {
    setObjectName(QStringLiteral("templateEditor"));
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    const QString heading = isExisting() ? QStringLiteral("Edit Format") : QStringLiteral("New Format");
    setWindowTitle(heading);
    auto* title = new TextLabel(heading, TextStyle::title2);
    title->setObjectName(QStringLiteral("templateEditorTitle"));
    title->setTextStyle(TextStyle::title2, QFont::DemiBold);
    column->addWidget(title);

    m_name = new QLineEdit(m_template.name);
    m_name->setObjectName(QStringLiteral("templateName"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(m_name);

    m_body = new QPlainTextEdit(m_template.body);
    m_body->setObjectName(QStringLiteral("templateBody"));
    m_body->setPlaceholderText(QStringLiteral("Format"));
    m_body->setAccessibleName(QStringLiteral("Format text"));
    m_body->setFont(monospaced(TextStyle::body));
    m_body->setTabChangesFocus(true);
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    column->addWidget(m_body);

    m_feedback = new QWidget;
    m_feedback->setObjectName(QStringLiteral("templateFeedback"));
    m_feedbackLayout = new QVBoxLayout(m_feedback);
    m_feedbackLayout->setContentsMargins(0, 0, 0, 0);
    m_feedbackLayout->setSpacing(4);
    column->addWidget(m_feedback);

    auto* caption = new TextLabel(QStringLiteral("Placeholders (click to insert). Write {{ and }} for literal braces."),
                                  TextStyle::caption, Tone::secondary);
    caption->setWraps(true);
    column->addWidget(caption);

    auto* grid = new QWidget;
    auto* cells = new AdaptiveGridLayout(250, 4, 4, grid);
    cells->setContentsMargins(0, 0, 0, 0);
    for (const TemplateEngine::Placeholder& p : TemplateEngine::placeholders()) {
        auto* b = new PlaceholderButton(p);
        connect(b, &QPushButton::clicked, this, [this, key = p.key] { insertPlaceholder(key); });
        cells->addWidget(b);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("placeholders"));
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFixedHeight(170);
    column->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new KitButton(QStringLiteral("Cancel"), ButtonStyle::standard);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new KitButton(QStringLiteral("Save"), ButtonStyle::prominent);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    refresh();
}

bool TemplateEditorSheet::isExisting() const { return m_store.settings().templateWithID(m_template.id).has_value(); }
QString TemplateEditorSheet::name() const { return m_name->text(); }
QString TemplateEditorSheet::body() const { return m_body->toPlainText(); }
void TemplateEditorSheet::setName(const QString& name) { m_name->setText(name); }
void TemplateEditorSheet::setBody(const QString& body) { m_body->setPlainText(body); }
QStringList TemplateEditorSheet::problems() const { return TemplateEngine::validate(body()); }

void TemplateEditorSheet::insertPlaceholder(const QString& key) {
    m_body->setPlainText(body() + QStringLiteral("{") + key + QStringLiteral("}"));
    m_body->moveCursor(QTextCursor::End);
}

void TemplateEditorSheet::save() {
    if (!problems().isEmpty())
        return;
    m_store.setSettings(withSavedTemplate(m_store.settings(), m_template, name(), body()));
    accept();
}

void TemplateEditorSheet::refresh() {
    // The field grows with its text, from one line to four.
    const QFontMetrics metrics(m_body->font());
    const int lines = std::clamp(m_body->document()->blockCount(), 1, 4);
    m_body->setFixedHeight(lines * metrics.lineSpacing() + 2 * int(m_body->document()->documentMargin()) + 6);

    while (QLayoutItem* item = m_feedbackLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const QStringList list = problems();
    for (const QString& problem : list) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), 12);
        symbol->setColor(brand::warning());
        line->addWidget(symbol, 0, Qt::AlignTop);
        auto* text = new TextLabel(problem);
        text->setObjectName(QStringLiteral("templateProblem"));
        text->setColor(brand::warning());
        text->setWraps(true);
        line->addWidget(text, 1);
        m_feedbackLayout->addWidget(row);
    }
    if (list.isEmpty()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("templatePreviewRow"));
        row->setAccessibleName(QStringLiteral("Preview"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* swatch = new SwatchView(m_store.editorColor(), 4);
        swatch->setFixedSize(18, 18);
        line->addWidget(swatch);
        auto* preview = new TextLabel(templatePreview(m_store.settings(), body(), m_store.editorColor()));
        preview->setObjectName(QStringLiteral("templatePreview"));
        preview->setFontExplicit(monospaced(TextStyle::callout));
        preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
        preview->setWraps(true);
        line->addWidget(preview, 1);
        m_feedbackLayout->addWidget(row);
    }
    m_save->setEnabled(list.isEmpty());
    QMetaObject::invokeMethod(this, [this] { adjustSize(); }, Qt::QueuedConnection);
}

} // namespace vantrel
