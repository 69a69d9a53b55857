#include "tools/disk_cleanup/views/full_disk_access_views.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/shell_cards.h"
#include "tools/disk_cleanup/views/disk_chrome.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The step number on a soft circle of the accent text colour.
class StepBadge final : public QWidget {
public:
    StepBadge(int number, QWidget* parent) : QWidget(parent), m_number(number) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = brand::accentText().resolve(colorScheme(this));
        QColor fill = color;
        fill.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        p.setPen(color);
        p.setFont(textFont(TextStyle::callout, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.25); border: none;"));
    return line;
}

} // namespace

const std::vector<FullDiskAccessStep>& fullDiskAccessSteps() {
    static const std::vector<FullDiskAccessStep> steps = {
        {QStringLiteral("gearshape"), QStringLiteral("Open System Settings"),
         QStringLiteral("The button below opens Privacy & Security › Full Disk Access.")},
        {QStringLiteral("switch.2"), QStringLiteral("Turn on Vantrel"),
         QStringLiteral("Flip the switch next to Vantrel. If it isn't listed, click + and choose Vantrel from Applications.")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("Come back here"),
         QStringLiteral("Vantrel notices on its own. If macOS asks, choose Quit & Reopen.")},
    };
    return steps;
}

QString FullDiskAccessView::stepLabel(int index, const FullDiskAccessStep& step) {
    return QStringLiteral("Step ") + QString::number(index + 1) + QStringLiteral(": ") + step.title + QStringLiteral(". ") + step.detail;
}

FullDiskAccessView::FullDiskAccessView(Binding<bool> homeOnly, const std::vector<FullDiskAccessStep>& steps,
                                       std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), m_homeOnly(std::move(homeOnly)), m_openSettings(std::move(openSettings)) {
    setObjectName(QStringLiteral("fullDiskAccessView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 28, 24, 28);
    auto* column = new QWidget(page);
    column->setMaximumWidth(560);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new TintedIcon(QStringLiteral("lock.open"), brand::blue(), 44), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new TextLabel(QStringLiteral("Let Disk Cleanup look around"), TextStyle::title3);
    title->setTextStyle(TextStyle::title3, QFont::Bold);
    texts->addWidget(title);
    auto* lead = new TextLabel(QStringLiteral("To find everything that's taking up space, Vantrel needs to read your whole disk. "
                                              "It only measures sizes, and nothing is moved without your say-so."),
                               TextStyle::body, Tone::secondary);
    lead->setWraps(true);
    texts->addWidget(lead);
    header->addLayout(texts, 1);
    v->addLayout(header);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(52, 0, 0, 0);
            indent->addWidget(divider(list));
            rows->addLayout(indent);
        }
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("step%1").arg(i + 1));
        row->setAccessibleName(stepLabel(int(i), steps[i]));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(14, 10, 14, 10);
        h->setSpacing(12);
        h->addWidget(new StepBadge(int(i) + 1, row), 0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* stepTitle = new TextLabel(steps[i].title);
        stepTitle->setTextStyle(TextStyle::body, QFont::Medium);
        words->addWidget(stepTitle);
        auto* detail = new TextLabel(steps[i].detail, TextStyle::caption, Tone::secondary);
        detail->setWraps(true);
        words->addWidget(detail);
        h->addLayout(words, 1);
        h->addSpacing(8);
        auto* symbol = new SymbolView(steps[i].symbol, 16, row);
        symbol->setTone(Tone::tertiary);
        h->addWidget(symbol, 0, Qt::AlignVCenter);
        rows->addWidget(row);
    }
    v->addWidget(new DiskPanel(0, list));

    auto* buttons = new QHBoxLayout;
    auto* homeOnlyButton = new KitButton(QStringLiteral("Scan Home Folder Only"), ButtonStyle::standard);
    connect(homeOnlyButton, &QAbstractButton::clicked, this, [this] { m_homeOnly.write(true); });
    auto* settingsButton = new KitButton(QStringLiteral("Open System Settings"), ButtonStyle::prominent);
    settingsButton->setDefault(true);
    connect(settingsButton, &QAbstractButton::clicked, this, [this] {
        if (m_openSettings) m_openSettings();
    });
    buttons->addWidget(homeOnlyButton);
    buttons->addStretch(1);
    buttons->addWidget(settingsButton);
    v->addLayout(buttons);

    auto* foot = new TextLabel(QStringLiteral("Without Full Disk Access, the Trash, Mail and some app folders can't be measured, "
                                              "so the scan is partial."),
                               TextStyle::caption, Tone::secondary);
    foot->setWraps(true);
    v->addWidget(foot);
    v->addStretch(1);
    setFocusPolicy(Qt::StrongFocus);
}

void FullDiskAccessView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_openSettings) {
        m_openSettings();
        return;
    }
    QWidget::keyPressEvent(event);
}

LimitedAccessBanner::LimitedAccessBanner(Binding<bool> homeOnly, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("limitedAccessBanner"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(24, 6, 24, 6);
    h->setSpacing(10);
    auto* symbol = new SymbolView(QStringLiteral("lock.shield"), 13, this);
    symbol->setColor(brand::warning());
    h->addWidget(symbol);
    h->addWidget(new TextLabel(QStringLiteral("Partial: without Full Disk Access, Mail, Safari and app containers aren't included."),
                               TextStyle::caption, Tone::secondary));
    h->addStretch(1);
    auto* button = new KitButton(QStringLiteral("Set Up Access…"), ButtonStyle::link);
    button->setSmall(true);
    connect(button, &QAbstractButton::clicked, this, [homeOnly] { homeOnly.write(false); });
    h->addWidget(button);
}

void LimitedAccessBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ColorScheme scheme = colorScheme(this);
    p.fillRect(rect(), windowBackgroundColor(scheme));
    p.fillRect(QRectF(0, height() - 1, width(), 1), separatorColor(scheme));
}

} // namespace vantrel
