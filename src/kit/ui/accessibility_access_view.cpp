#include "kit/ui/accessibility_access_view.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/tiles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

namespace {
// The step number on a filled accent circle.
class NumberBadge : public QWidget {
public:
    NumberBadge(int number, QWidget* parent) : QWidget(parent), m_number(number) {
        setFixedSize(26, 26);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(brand::accentColor().resolve(colorScheme(this)));
        p.drawEllipse(QRectF(rect()));
        p.setPen(Qt::white);
        p.setFont(textFont(TextStyle::headline));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// "Coming soon" on an accent capsule.
class SoonBadge : public QWidget {
public:
    explicit SoonBadge(QWidget* parent) : QWidget(parent) {
        setFont(textFont(TextStyle::callout, QFont::DemiBold));
        setAccessibleName(QStringLiteral("Coming soon"));
        QFontMetrics fm(font());
        setFixedSize(fm.horizontalAdvance(QStringLiteral("Coming soon")) + 20, fm.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ColorScheme scheme = colorScheme(this);
        QColor fill = brand::accentColor().resolve(scheme);
        fill.setAlphaF(0.15);
        QRectF r = QRectF(rect());
        p.fillPath(roundedRectPath(r, r.height() / 2), fill);
        p.setPen(brand::accentText().resolve(scheme));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Coming soon"));
    }
};

QWidget* labelledRow(const QString& label, QWidget* value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TextLabel(label, TextStyle::body, Tone::primary, row));
    layout->addStretch(1);
    value->setParent(row);
    layout->addWidget(value);
    return row;
}
} // namespace

std::vector<AccessibilityAccessView::Step> AccessibilityAccessView::steps(const QString& whenReady) {
    return {
        {QStringLiteral("Open System Settings"),
         QString::fromUtf8("Click the button below. It opens Privacy & Security \u203A Accessibility.")},
        {QStringLiteral("Turn on Vantrel"),
         QStringLiteral("Flip the switch next to Vantrel. If it isn't listed, click + and choose Vantrel from Applications.")},
        {QStringLiteral("Come back here"), whenReady + QStringLiteral(" If nothing changes, click Quit & Reopen below.")},
    };
}

QString AccessibilityAccessView::stepAccessibilityLabel(int number, const Step& step) {
    return QStringLiteral("Step %1: %2. %3").arg(number).arg(step.title, step.detail);
}

AccessibilityAccessView::AccessibilityAccessView(ToolID tool, const QString& title, const QString& summary,
                                                 const QString& whenReady, std::function<void()> onRequest,
                                                 const ViewEnvironment& environment, QWidget* parent)
    : GroupedForm(parent) {
    setObjectName(QStringLiteral("accessibilityAccess"));
    const ToolInfo& tinfo = info(tool);

    auto* hero = new FormSection();
    hero->addRow(new PageHero(title, summary, new SymbolTile(tinfo.symbol, DynamicColor::fixed(rgbColor(tinfo.color)), 64)));
    addSection(hero);

    auto* stepsSection = new FormSection();
    const auto all = steps(whenReady);
    for (size_t i = 0; i < all.size(); ++i) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(12);
        layout->addWidget(new NumberBadge(int(i) + 1, row), 0, Qt::AlignVCenter);
        auto* text = new QWidget(row);
        auto* column = new QVBoxLayout(text);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new TextLabel(all[i].title, TextStyle::body, Tone::primary, text));
        auto* detail = new TextLabel(all[i].detail, TextStyle::caption, Tone::secondary, text);
        detail->setWraps(true);
        column->addWidget(detail);
        // One element for assistive technologies; the badge is not read.
        text->setAccessibleName(stepAccessibilityLabel(int(i) + 1, all[i]));
        m_stepTexts.push_back(text);
        layout->addWidget(text, 1);
        stepsSection->addRow(row);
    }
    addSection(stepsSection);

    auto* actions = new FormSection();
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_relaunch = new KitButton(QStringLiteral("Quit & Reopen"), ButtonStyle::standard, row);
    connect(m_relaunch, &QPushButton::clicked, this, [environment] { relaunchApp(environment); });
    layout->addWidget(m_relaunch);
    layout->addStretch(1);
    m_request = new KitButton(QStringLiteral("Open System Settings"), ButtonStyle::prominent, row);
    connect(m_request, &QPushButton::clicked, this, [onRequest] {
        if (onRequest) onRequest();
    });
    layout->addWidget(m_request);
    actions->addRow(row);
    actions->setFooter(QStringLiteral("Already turned it on? Click Quit & Reopen."));
    addSection(actions);
}

QString ToolPlaceholderView::footerText(ToolID tool) {
    return QStringLiteral("New tools arrive in Vantrel updates. This page lights up once ") + info(tool).name +
           QStringLiteral(" ships.");
}

ToolPlaceholderView::ToolPlaceholderView(ToolID tool, QWidget* parent) : GroupedForm(parent) {
    setObjectName(QStringLiteral("toolPlaceholder.") + rawValue(tool));
    const ToolInfo& tinfo = info(tool);
    addSection(new FormSection(new PageHero(tinfo.name, tinfo.summary, new ToolTile(tool, 64))));
    auto* details = new FormSection();
    details->addRow(labelledRow(QStringLiteral("Status"), new SoonBadge(nullptr), nullptr));
    details->addRow(labelledRow(QStringLiteral("Category"),
                                new TextLabel(title(tinfo.category), TextStyle::body, Tone::secondary), nullptr));
    details->setFooter(footerText(tool));
    addSection(details);
}

} // namespace vantrel
