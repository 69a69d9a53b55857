#include "kit/ui/tool_page.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/notices.h"
#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tiles.h"
#include "kit/ui/tool_cards.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

// ---------------------------------------------------------------- header

ToolHeader::ToolHeader(ToolID tool, const std::optional<QString>& status, const std::optional<Binding<bool>>& isOn,
                       QWidget* hero, QWidget* actions, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_tool(tool), m_fixedStatus(status), m_directory(environment.directory) {
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_leading = hero ? hero : new ToolTile(tool, 48);
    row->addWidget(m_leading, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout();
    column->setSpacing(3);
    m_title = new ToolTitle(tool, textFont(TextStyle::title2, QFont::DemiBold), environment, inner);
    column->addWidget(m_title);
    m_status = new TextLabel(QString(), TextStyle::body, Tone::secondary, inner);
    m_status->setObjectName(QStringLiteral("toolStatus"));
    m_status->setWraps(true);
    column->addWidget(m_status);
    row->addLayout(column, 1);
    if (actions) row->addWidget(actions, 0, Qt::AlignVCenter);
    if (isOn) {
        m_switch = new ToggleSwitch(ToggleSwitch::Size::regular, inner);
        m_switch->setObjectName(QStringLiteral("toolSwitch"));
        // Kept for assistive technologies only.
        m_switch->setAccessibleName(info(tool).name);
        m_switch->bind(*isOn);
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageCard(20, inner, this));

    if (!m_fixedStatus && m_directory) onChanged(m_directory->source, this, [this] { refresh(); });
    refresh();
}

QString ToolHeader::statusText() const {
    if (m_fixedStatus) return *m_fixedStatus;
    if (m_directory && m_directory->statusLine) return m_directory->statusLine(m_tool);
    return {};
}

void ToolHeader::refresh() { m_status->setText(statusText()); }

void ToolHeader::setStatus(const QString& status) {
    m_fixedStatus = status;
    refresh();
}

// ---------------------------------------------------------------- footer

ToolFooter::ToolFooter(const std::optional<QString>& text, const std::optional<Reset>& reset, QWidget* parent)
    : QWidget(parent), m_reset(reset) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (text) {
        auto* note = new QHBoxLayout();
        note->setSpacing(6);
        auto* shield = new SymbolView(QStringLiteral("lock.shield"), 12, this);
        shield->setTone(Tone::secondary);
        note->addWidget(shield, 0, Qt::AlignTop);
        auto* label = new TextLabel(*text, TextStyle::caption, Tone::secondary, this);
        label->setObjectName(QStringLiteral("footerNote"));
        label->setWraps(true);
        note->addWidget(label, 1, Qt::AlignTop);
        row->addLayout(note, 1);
    }
    row->addSpacing(16);
    if (!text) row->addStretch(1);
    if (reset) {
        m_resetButton = new KitButton(QStringLiteral("Reset to Defaults\u2026"), ButtonStyle::standard, this);
        m_resetButton->setObjectName(QStringLiteral("resetButton"));
        connect(m_resetButton, &QPushButton::clicked, this, [this] { confirm(); });
        row->addWidget(m_resetButton, 0, Qt::AlignTop | Qt::AlignRight);
        onChanged(reset->source, this, [this] { refresh(); });
    }
    refresh();
}

void ToolFooter::refresh() {
    if (m_resetButton) m_resetButton->setEnabled(!(m_reset->isDisabled && m_reset->isDisabled()));
}

void ToolFooter::confirm() {
    if (!m_reset || (m_reset->isDisabled && m_reset->isDisabled()) || m_confirming) return;
    m_confirming = true;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Reset to the defaults?"));
    box->setInformativeText(m_reset->message);
    box->setTextFormat(Qt::PlainText);
    auto* resetButton = box->addButton(QStringLiteral("Reset to Defaults"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto action = m_reset->action;
    connect(box, &QMessageBox::buttonClicked, this, [resetButton, action](QAbstractButton* clicked) {
        if (clicked == resetButton && action) action();
    });
    connect(box, &QMessageBox::finished, this, [this] { m_confirming = false; });
    m_dialog = box;
    box->open();
}

// ---------------------------------------------------------------- tab picker

namespace {
class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setFont(textFont(TextStyle::body));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetrics fm(textFont(TextStyle::body, QFont::Medium));
        return QSize(fm.horizontalAdvance(text()) + 24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ColorScheme scheme = colorScheme(this);
        if (isChecked()) {
            QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
            QColor face = scheme == ColorScheme::dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white);
            p.setPen(QPen(separatorColor(scheme), 0.5));
            p.setBrush(face);
            p.drawRoundedRect(r, 5, 5);
        }
        p.setPen(toneColor(Tone::primary, scheme));
        p.setFont(textFont(TextStyle::body, isChecked() ? QFont::Medium : QFont::Normal));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

class SegmentTrack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRectPath(QRectF(rect()), 7), fillColor(FillLevel::tertiary, colorScheme(this)));
    }
};
} // namespace

PageTabPicker::PageTabPicker(const PageTabs& tabs, const Binding<PageTabID>& selection, QWidget* parent)
    : QWidget(parent), m_selection(selection) {
    setAccessibleName(QStringLiteral("Show"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* track = new SegmentTrack(this);
    auto* row = new QHBoxLayout(track);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (PageTabID tab : tabs.offered()) {
        QString title = tab == PageTabID::use        ? tabs.use
                        : tab == PageTabID::settings ? QStringLiteral("Settings")
                                                     : QStringLiteral("Shortcuts");
        auto* segment = new Segment(title, track);
        segment->setObjectName(QStringLiteral("tab.") + rawValue(tab));
        group->addButton(segment);
        row->addWidget(segment);
        m_segments.emplace_back(tab, segment);
        connect(segment, &QAbstractButton::clicked, this, [this, tab] { m_selection.write(tab); });
    }
    outer->addStretch(1);
    outer->addWidget(track);
    outer->addStretch(1);
    refresh();
}

QAbstractButton* PageTabPicker::segment(PageTabID tab) const {
    for (const auto& [id, button] : m_segments)
        if (id == tab) return button;
    return nullptr;
}

QStringList PageTabPicker::segmentTitles() const {
    QStringList titles;
    for (const auto& s : m_segments) titles << s.second->text();
    return titles;
}

void PageTabPicker::refresh() {
    PageTabID current = m_selection.value();
    for (const auto& [id, button] : m_segments) {
        QSignalBlocker block(button);
        button->setChecked(id == current);
    }
}

// ---------------------------------------------------------------- page

ToolPage::ToolPage(ToolID tool, Options options, const ViewEnvironment& environment, QWidget* parent)
    : QScrollArea(parent), m_tool(tool), m_options(std::move(options)), m_env(environment) {
    setObjectName(QStringLiteral("toolPage.") + rawValue(tool));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_column = new QWidget();
    m_column->setObjectName(QStringLiteral("pageColumn"));
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(look::pageInsetH, look::pageInsetV, look::pageInsetH, look::pageInsetV);
    m_layout->setSpacing(look::pageSpacing);

    m_header = new ToolHeader(tool, m_options.status, m_options.isOn, m_options.hero, m_options.actions, m_env, m_column);
    m_layout->addWidget(m_header);

    if (m_options.tabs) {
        Binding<PageTabID> selection;
        selection.get = [this] { return currentTab().value_or(PageTabID::use); };
        selection.set = [this](PageTabID tab) {
            if (m_env.tabMemory)
                m_env.tabMemory->remember(tab, m_tool);
            else
                m_fallbackTab = tab;
            refresh();
        };
        m_picker = new PageTabPicker(*m_options.tabs, selection, m_column);
        m_layout->addWidget(m_picker);
    }

    // Notices sit in their own stack, which takes no space while empty.
    m_notices = new NoticeStack(m_column);
    m_layout->addWidget(m_notices);

    auto* content = new QWidget(m_column);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(look::pageSpacing);
    m_layout->addWidget(content);

    if (m_options.footer || m_options.reset) {
        m_footer = new ToolFooter(m_options.footer, m_options.reset);
        if (m_options.tabs) {
            auto* column = new SettingsColumn(m_column);
            column->addWidget(m_footer);
            m_footerRow = column;
        } else {
            m_footer->setParent(m_column);
            m_footerRow = m_footer;
        }
        m_layout->addWidget(m_footerRow);
    }
    m_layout->addStretch(1);
    setWidget(m_column);

    if (m_env.tabMemory) connect(m_env.tabMemory, &PageTabMemory::changed, this, [this] { refresh(); });
    refresh();
}

std::optional<PageTabID> ToolPage::currentTab() const {
    std::optional<PageTabID> remembered = m_env.tabMemory ? m_env.tabMemory->tab(m_tool) : m_fallbackTab;
    return vantrel::currentTab(m_options.tabs, remembered);
}

void ToolPage::addNotice(QWidget* notice) { m_notices->addNotice(notice); }

void ToolPage::addContent(QWidget* content) { m_contentLayout->addWidget(content); }

void ToolPage::addTab(PageTabID tab, QWidget* content) {
    QWidget* wrapper;
    if (tab == PageTabID::use) {
        wrapper = new QWidget();
        auto* column = new QVBoxLayout(wrapper);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(look::pageSpacing);
        column->addWidget(content);
    } else {
        auto* settings = new SettingsColumn();
        settings->addWidget(content);
        wrapper = settings;
    }
    wrapper->setObjectName(QStringLiteral("pageTab.") + rawValue(tab));
    m_contentLayout->addWidget(wrapper);
    m_tabs.emplace_back(tab, wrapper);
    refresh();
}

void ToolPage::refresh() {
    auto current = currentTab();
    for (const auto& [id, wrapper] : m_tabs) wrapper->setVisible(!current || *current == id);
    if (m_picker) m_picker->refresh();
    if (m_footerRow) m_footerRow->setVisible(!current || *current == PageTabID::settings);
}

// ---------------------------------------------------------------- grid

ToolGrid::ToolGrid(QWidget* parent) : QWidget(parent) {
    m_grid = new AdaptiveGridLayout(420, 20, 24, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ToolGrid::addWidget(QWidget* widget) { m_grid->addWidget(widget); }

int ToolGrid::columnsForWidth(int width) const { return m_grid->columnsForWidth(width); }

} // namespace vantrel
