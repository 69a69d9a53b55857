#include "tools/color_picker/views/contrast_section.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/page_card.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/contrast_readings.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {
namespace {

const QString kText = QStringLiteral("Text");
const QString kBackground = QStringLiteral("Background");
const QString kBehind = QStringLiteral("Behind the Background");

QWidget* column(int spacing, std::initializer_list<QWidget*> items = {}) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* item : items)
        l->addWidget(item, 0, Qt::AlignLeft);
    return w;
}

QVBoxLayout* columnLayout(QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); }

TextLabel* label(const QString& text, TextStyle style, Tone tone = Tone::primary) {
    auto* l = new TextLabel(text, style, tone);
    return l;
}

TextLabel* wrapping(const QString& text, TextStyle style, Tone tone) {
    auto* l = label(text, style, tone);
    l->setWraps(true);
    return l;
}

// The effective text on the effective background, each drawn in its own space.
class PairPreview final : public QWidget {
public:
    PairPreview(const PairReading& pair, QWidget* parent = nullptr) : QWidget(parent), m_pair(pair) {
        const QColor ink = drawnColor(pair.text);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(18, 18, 18, 18);
        l->setSpacing(10);
        auto add = [&](const QString& text, double points, QFont::Weight weight = QFont::Normal) {
            auto* t = new TextLabel(text);
            t->setFontExplicit(systemFont(points, weight));
            t->setFixedColor(ink);
            t->setWraps(true);
            l->addWidget(t);
            return t;
        };
        add(QStringLiteral("The quick brown fox jumps over the lazy dog."), 12);
        add(QStringLiteral("Body text at 16 points, as most web pages use."), 16);
        add(QStringLiteral("Large text: 24 pt, or 18.66 pt bold"), 24);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* button = new TextLabel(QStringLiteral("Button"));
        button->setFontExplicit(systemFont(14, QFont::Medium));
        button->setFixedColor(ink);
        button->setContentsMargins(14, 6, 14, 6);
        button->setObjectName(QStringLiteral("capsule"));
        row->addWidget(button);
        for (const char* symbol : {"heart.fill", "bell"}) {
            auto* s = new SymbolView(QString::fromLatin1(symbol), 14);
            s->setColor(DynamicColor::fixed(ink));
            row->addWidget(s);
        }
        auto* link = new TextLabel(QStringLiteral("Link"));
        QFont f = systemFont(14, QFont::Medium);
        f.setUnderline(true);
        link->setFontExplicit(f);
        link->setFixedColor(ink);
        row->addWidget(link);
        row->addStretch(1);
        l->addLayout(row);
        l->addStretch(1);
        setAccessibleName(QStringLiteral("Preview of ") + descriptiveName(pair.text) + QStringLiteral(" text on ") +
                          descriptiveName(pair.background));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = roundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        p.fillPath(path, drawnColor(m_pair.background));
        p.setPen(QPen(QColor(0, 0, 0, 31), 1));
        p.drawPath(path);
        if (auto* capsule = findChild<QWidget*>(QStringLiteral("capsule"))) {
            const QRectF r = QRectF(capsule->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
            p.setPen(QPen(drawnColor(m_pair.text), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
    }

private:
    PairReading m_pair;
};

// "Aa" in the repaired pair's colours.
class FixSample final : public QWidget {
public:
    explicit FixSample(const PairReading& pair, QWidget* parent = nullptr) : QWidget(parent), m_pair(pair) {
        setFixedSize(44, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = roundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
        p.fillPath(path, drawnColor(m_pair.background));
        p.setPen(QPen(QColor(0, 0, 0, 31), 1));
        p.drawPath(path);
        p.setPen(drawnColor(m_pair.text));
        p.setFont(systemFont(15, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Aa"));
    }

private:
    PairReading m_pair;
};

QWidget* mark(const ContrastCriterion& criterion, double ratio) {
    const bool pass = passes(criterion, ratio);
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const DynamicColor& colour = pass ? brand::success() : brand::danger();
    auto* symbol = new SymbolView(pass ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), 13);
    symbol->setColor(colour);
    auto* text = label(pass ? QStringLiteral("Pass") : QStringLiteral("Fail"), TextStyle::body);
    text->setColor(colour);
    row->addWidget(symbol);
    row->addWidget(text);
    w->setAccessibleName(markAccessibilityLabel(criterion, ratio));
    return w;
}

} // namespace

SlotCommit commitSlotEntry(const QString& input) {
    auto parsed = ColorParser::parse(input);
    if (!parsed)
        return {std::nullopt, parsed.error().message + QStringLiteral(" Still using the colour above.")};
    return {parsed.value().color, std::nullopt};
}

ContrastSection::ContrastSection(ColorPickerStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("contrastSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto later = [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    };
    connect(&store.contrast(), &ContrastState::changed, this, later);
    // Only the settings matter here (the HEX text of the fields).
    connect(&store, &ColorPickerStore::changed, this, [this, later, last = store.settings()]() mutable {
        if (m_store.settings() == last)
            return;
        last = m_store.settings();
        later();
    });
    rebuild();
}

void ContrastSection::commitSlot(const QString& title, const QString& input) {
    SlotState& state = m_slots[title];
    state.input = input;
    const SlotCommit commit = commitSlotEntry(input);
    state.problem = commit.problem;
    if (commit.color) {
        ContrastState& c = m_store.contrast();
        if (title == kText)
            c.setText(*commit.color);
        else if (title == kBackground)
            c.setBackground(*commit.color);
        else {
            ColorValue opaque = *commit.color;
            opaque.alpha = 1;
            c.setUnderlying(opaque);
        }
    }
    rebuild();
}

QWidget* ContrastSection::slot(const QString& title, const ColorValue& color, std::function<void(const ColorValue&)> write) {
    SlotState& state = m_slots[title];
    // The field follows the colour whenever the colour changes, from anywhere.
    if (!state.shownColor || *state.shownColor != color) {
        state.shownColor = color;
        state.input = m_store.settings().render(color, FormatChoice::builtIn(ColorFormat::hex));
    }
    QWidget* w = column(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* swatch = new SwatchView(color, 7);
    swatch->setFixedSize(36, 36);
    swatch->setAccessibleName(title + QStringLiteral(": ") + descriptiveName(color));
    top->addWidget(swatch);
    QWidget* titled = column(2);
    columnLayout(titled)->addWidget(label(title, TextStyle::headline));
    auto* field = new QLineEdit(state.input);
    field->setObjectName(title + QStringLiteral(" field"));
    field->setAccessibleName(title + QStringLiteral(" colour value"));
    QFont mono = textFont(TextStyle::callout);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    field->setFont(mono);
    field->setMinimumWidth(200);
    connect(field, &QLineEdit::textEdited, this, [this, title](const QString& text) { m_slots[title].input = text; });
    connect(field, &QLineEdit::returnPressed, this, [this, title, field] {
        const QString text = field->text();
        QMetaObject::invokeMethod(this, [this, title, text] { commitSlot(title, text); }, Qt::QueuedConnection);
    });
    columnLayout(titled)->addWidget(field);
    top->addWidget(titled, 1);
    columnLayout(w)->addLayout(top);

    auto* links = new QHBoxLayout;
    links->setSpacing(10);
    auto* useEditor = new KitButton(QStringLiteral("Use Editor Colour"), ButtonStyle::link);
    useEditor->setSmall(true);
    ColorPickerStore* s = &m_store;
    connect(useEditor, &QPushButton::clicked, this, [s, write] { write(s->editorColor()); });
    auto* pick = new KitButton(QStringLiteral("Pick"), ButtonStyle::link);
    pick->setSmall(true);
    pick->setSymbol(QStringLiteral("eyedropper"), Tone::primary);
    QPointer<ContrastSection> self(this);
    connect(pick, &QPushButton::clicked, this, [s, write, self] {
        s->startPick(PickMode::copy, true, [write, self](std::optional<ColorValue> picked) {
            if (picked && self)
                write(*picked);
        });
    });
    links->addWidget(useEditor);
    links->addWidget(pick);
    links->addStretch(1);
    columnLayout(w)->addLayout(links);
    if (state.problem) {
        auto* problem = wrapping(*state.problem, TextStyle::caption, Tone::primary);
        problem->setObjectName(title + QStringLiteral(" problem"));
        problem->setColor(brand::warning());
        columnLayout(w)->addWidget(problem);
    }
    return w;
}

QWidget* ContrastSection::slotsCard() {
    ContrastState& c = m_store.contrast();
    QWidget* content = column(12);
    QVBoxLayout* l = columnLayout(content);
    l->addWidget(slot(kText, c.text(), [&c](const ColorValue& v) { c.setText(v); }));
    auto* swap = new KitButton(QStringLiteral("Swap"), ButtonStyle::standard);
    swap->setSymbol(QStringLiteral("arrow.up.arrow.down"));
    swap->setToolTip(QStringLiteral("Swap text and background"));
    connect(swap, &QPushButton::clicked, this, [&c] {
        const ColorValue text = c.text();
        const ColorValue background = c.background();
        c.setText(background);
        c.setBackground(text);
    });
    l->addWidget(swap, 0, Qt::AlignHCenter);
    l->addWidget(slot(kBackground, c.background(), [&c](const ColorValue& v) { c.setBackground(v); }));
    if (c.background().alpha < 1) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        l->addWidget(divider);
        l->addWidget(slot(kBehind, c.underlying(), [&c](const ColorValue& v) {
            ColorValue opaque = v;
            opaque.alpha = 1;
            c.setUnderlying(opaque);
        }));
        l->addWidget(wrapping(QStringLiteral("The background is translucent, so it's measured over this colour."),
                              TextStyle::caption, Tone::secondary));
    } else {
        // Shown again, it starts afresh.
        m_slots.erase(kBehind);
    }
    if (c.text().alpha < 1)
        l->addWidget(wrapping(QStringLiteral("The text is translucent: it's blended over the background before measuring."),
                              TextStyle::caption, Tone::secondary));
    auto* card = new PageCard(16, content);
    card->setObjectName(QStringLiteral("slotsCard"));
    card->setMinimumWidth(320);
    card->setMaximumWidth(420);
    return card;
}

QWidget* ContrastSection::preview() {
    auto* p = new PairPreview(measure(m_store.contrast()));
    p->setObjectName(QStringLiteral("preview"));
    return p;
}

QWidget* ContrastSection::wcagCard() {
    const double ratio = measure(m_store.contrast()).ratio;
    QWidget* content = column(8);
    QVBoxLayout* l = columnLayout(content);
    auto* head = new QHBoxLayout;
    auto* value = label(ratioText(ratio), TextStyle::body);
    value->setObjectName(QStringLiteral("ratio"));
    value->setFontExplicit(systemFont(34, QFont::DemiBold));
    head->addWidget(value, 0, Qt::AlignBaseline);
    head->addWidget(label(QStringLiteral("WCAG 2 contrast"), TextStyle::body, Tone::secondary), 0, Qt::AlignBaseline);
    head->addStretch(1);
    l->addLayout(head);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(5);
    for (int col = 1; col <= 2; ++col) {
        auto* h = label(col == 1 ? QStringLiteral("AA") : QStringLiteral("AAA"), TextStyle::caption, Tone::secondary);
        h->setTextStyle(TextStyle::caption, QFont::DemiBold);
        grid->addWidget(h, 0, col, Qt::AlignLeft);
    }
    const auto& criteria = contrastCriteria();
    const std::array<std::pair<const char*, std::array<int, 2>>, 3> rows{
        {{"Normal text", {0, 1}}, {"Large text", {2, 3}}, {"Icons and controls", {4, -1}}}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(label(QString::fromLatin1(rows[std::size_t(r)].first), TextStyle::body), r + 1, 0, Qt::AlignLeft);
        for (int col = 0; col < 2; ++col) {
            const int index = rows[std::size_t(r)].second[std::size_t(col)];
            grid->addWidget(index < 0 ? label(QStringLiteral("—"), TextStyle::body, Tone::tertiary)
                                      : mark(criteria[std::size_t(index)], ratio),
                            r + 1, col + 1, Qt::AlignLeft);
        }
    }
    grid->setColumnStretch(3, 1);
    l->addLayout(grid);
    l->addWidget(wrapping(QStringLiteral("Large text is 24 pt, or 18.66 pt bold. The ratio is never rounded up."),
                          TextStyle::caption, Tone::secondary));
    auto* card = new PageCard(16, content);
    card->setObjectName(QStringLiteral("wcagCard"));
    return card;
}

QWidget* ContrastSection::apcaCard() {
    const double lc = measure(m_store.contrast()).lc;
    QWidget* content = column(6);
    QVBoxLayout* l = columnLayout(content);
    auto* head = new QHBoxLayout;
    auto* value = label(lcText(lc), TextStyle::body);
    value->setObjectName(QStringLiteral("lc"));
    value->setFontExplicit(systemFont(26, QFont::DemiBold));
    head->addWidget(value, 0, Qt::AlignBaseline);
    head->addWidget(label(QStringLiteral("APCA"), TextStyle::body, Tone::secondary), 0, Qt::AlignBaseline);
    head->addStretch(1);
    l->addLayout(head);
    auto* band = wrapping(bandText(lc), TextStyle::body, Tone::primary);
    band->setObjectName(QStringLiteral("band"));
    l->addWidget(band);
    l->addWidget(wrapping(QStringLiteral("APCA (W3 0.0.98G-4g) is a draft method proposed for WCAG 3. It isn't a WCAG 2 "
                                         "requirement; it's shown separately as a second opinion. Negative values mean "
                                         "light text on a dark background."),
                          TextStyle::caption, Tone::secondary));
    auto* card = new PageCard(16, content);
    card->setObjectName(QStringLiteral("apcaCard"));
    card->setMaximumWidth(360);
    return card;
}

QWidget* ContrastSection::fixCard() {
    ContrastState& c = m_store.contrast();
    QWidget* content = column(10);
    QVBoxLayout* l = columnLayout(content);
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Reach"), TextStyle::headline));
    auto* target = new QComboBox;
    target->setObjectName(QStringLiteral("target"));
    target->setAccessibleName(QStringLiteral("Target"));
    for (ContrastTarget t : kContrastTargets)
        target->addItem(title(t), rawValue(t));
    target->setCurrentIndex(int(c.target()));
    connect(target, &QComboBox::activated, this, [&c](int index) { c.setTarget(kContrastTargets[std::size_t(index)]); });
    head->addWidget(target);
    head->addStretch(1);
    l->addLayout(head);
    if (measure(c).ratio >= ratio(c.target())) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(new SymbolView(QStringLiteral("checkmark.circle"), 13));
        auto* reached = label(reachedText(c.target()), TextStyle::body, Tone::secondary);
        reached->setObjectName(QStringLiteral("reached"));
        row->addWidget(reached);
        row->addStretch(1);
        l->addLayout(row);
    } else {
        l->addWidget(wrapping(QStringLiteral("Only lightness changes; hue and chroma stay. Nothing changes until you choose Use."),
                              TextStyle::caption, Tone::secondary));
        const auto rows = fixRows(c, m_store.settings());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const FixRow& fix = rows[i];
            auto* text = label(fix.text, TextStyle::callout, fix.repair ? Tone::primary : Tone::secondary);
            text->setObjectName(QStringLiteral("fix%1").arg(i));
            if (!fix.repair) {
                l->addWidget(text);
                continue;
            }
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new FixSample(*fix.repaired));
            row->addWidget(text);
            row->addStretch(1);
            auto* use = new KitButton(QStringLiteral("Use"), ButtonStyle::standard);
            use->setObjectName(QStringLiteral("use%1").arg(i));
            use->setAccessibleName(fix.useLabel);
            const bool isText = i == 0;
            connect(use, &QPushButton::clicked, this, [&c, isText, repair = *fix.repair] {
                isText ? c.setText(repair) : c.setBackground(repair);
            });
            row->addWidget(use);
            l->addLayout(row);
        }
    }
    auto* card = new PageCard(16, content);
    card->setObjectName(QStringLiteral("fixCard"));
    return card;
}

void ContrastSection::rebuild() {
    m_pending = false;
    m_focused.clear();
    if (m_body)
        for (auto* field : m_body->findChildren<QLineEdit*>())
            if (field->hasFocus())
                m_focused = field->objectName();
    if (m_body) {
        // Out of the tree at once, so nothing finds the old rows; deleted once its events are done.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = column(14);
    QVBoxLayout* l = columnLayout(m_body);
    auto* colours = new QHBoxLayout;
    colours->setSpacing(14);
    colours->addWidget(slotsCard(), 0, Qt::AlignTop);
    colours->addWidget(preview(), 1);
    l->addLayout(colours);
    auto* readings = new QHBoxLayout;
    readings->setSpacing(14);
    readings->addWidget(wcagCard(), 1, Qt::AlignTop);
    readings->addWidget(apcaCard(), 1, Qt::AlignTop);
    l->addLayout(readings);
    l->addWidget(fixCard());
    m_layout->addWidget(m_body);
    if (!m_focused.isEmpty())
        if (auto* field = m_body->findChild<QLineEdit*>(m_focused))
            field->setFocus();
}

} // namespace vantrel
