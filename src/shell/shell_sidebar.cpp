#include "shell/shell_sidebar.h"

#include "model/settings/app_settings_store.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "model/directory/tool_reader.h"
#include "shell/shell_model.h"
#include "shell/shell_page.h"
#include "shell/shell_state.h"

#include <QPainterPath>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {
QColor primaryFill(const QWidget* w, double opacity) {
    QColor c = toneColor(Tone::primary, colorScheme(w));
    c.setAlphaF(opacity);
    return c;
}
} // namespace

// ------------------------------------------------------------------ row

SidebarRow::SidebarRow(const QString& title, const QString& symbol, bool isSelected, bool isNested,
                       std::function<void()> action, const std::optional<QString>& dot, QWidget* parent)
    : QAbstractButton(parent), m_selected(isSelected), m_nested(isNested) {
    setText(title);
    setObjectName(QStringLiteral("sidebarRow.") + title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(isNested ? 26 : 28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(isNested ? 22 : 8, 0, 8, 0);
    row->setSpacing(8);
    auto* icon = new SymbolView(symbol, isNested ? 12 : 13, this);
    icon->setFixedWidth(18);
    auto* label = new TextLabel(title, isNested ? TextStyle::callout : TextStyle::body);
    if (isSelected) {
        label->setTextStyle(isNested ? TextStyle::callout : TextStyle::body, QFont::DemiBold);
        label->setColor(brand::accentText());
        icon->setColor(brand::accentText());
    }
    label->setOneLine(Qt::ElideRight);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(label, 1);
    if (dot) {
        m_dot = new AttentionDot(*dot, this);
        row->addWidget(m_dot);
    }
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize SidebarRow::sizeHint() const { return {200, m_nested ? 26 : 28}; }

void SidebarRow::paintEvent(QPaintEvent*) {
    if (!m_selected && !m_hovered) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(rect(), 6), primaryFill(this, m_selected ? 0.09 : 0.06));
}
void SidebarRow::enterEvent(QEnterEvent*) { m_hovered = true; update(); }
void SidebarRow::leaveEvent(QEvent*) { m_hovered = false; update(); }

// ------------------------------------------------------------------ category header

SidebarCategoryHeader::SidebarCategoryHeader(ToolCategory category, bool isOpen, const std::optional<QString>& dot,
                                             QWidget* parent)
    : QAbstractButton(parent), m_open(isOpen) {
    setText(title(category));
    setObjectName(QStringLiteral("sidebarCategory.") + rawValue(category));
    setAccessibleName(title(category));
    setAccessibleDescription(isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    setToolTip(isOpen ? QStringLiteral("Hides its tools") : QStringLiteral("Shows its tools"));
    setFixedHeight(28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto* icon = new SymbolView(symbol(category), 12, this);
    icon->setFixedWidth(18);
    icon->setTone(Tone::secondary);
    auto* label = new TextLabel(title(category), TextStyle::subheadline, Tone::secondary);
    label->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
    label->setOneLine(Qt::ElideRight);
    for (QWidget* w : std::initializer_list<QWidget*>{icon, label}) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(label, 1);
    if (!isOpen && dot) {
        m_dot = new AttentionDot(*dot, this);
        row->addWidget(m_dot);
    }
    row->addWidget(new ChevronView(isOpen, 9, Tone::secondary, this));
}

void SidebarCategoryHeader::paintEvent(QPaintEvent*) {
    if (!m_hovered) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(rect(), 6), primaryFill(this, 0.06));
}
void SidebarCategoryHeader::enterEvent(QEnterEvent*) { m_hovered = true; update(); }
void SidebarCategoryHeader::leaveEvent(QEvent*) { m_hovered = false; update(); }

// ------------------------------------------------------------------ search field

SidebarSearchField::SidebarSearchField(ShellState& shell, std::function<int()> resultCount,
                                       std::function<void()> openHighlighted, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_resultCount(std::move(resultCount)),
      m_openHighlighted(std::move(openHighlighted)) {
    setFixedHeight(28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), 12, this);
    glass->setTone(Tone::secondary);
    glass->setFixedSize(14, 14);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Search tools"));
    m_field->setAccessibleName(QStringLiteral("Search tools"));
    m_field->setFrame(false);
    // Clear behind the text, set through the palette alone: a style sheet here
    // would pin the field's colours and leave dark text in the dark appearance.
    QPalette seeThrough = m_field->palette();
    seeThrough.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(seeThrough);
    m_field->installEventFilter(this);
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear = clear;
    updateClearIcon();
    row->addWidget(glass);
    row->addWidget(m_field, 1);
    row->addWidget(clear);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_shell.setQuery(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_openHighlighted) m_openHighlighted();
    });
    connect(clear, &QToolButton::clicked, this, [this] { m_shell.setQuery(QString()); });
    connect(&m_shell, &ShellState::changed, this, [this] { refresh(); });
    refresh();
}

// Drawn in the secondary tone of the field's own appearance, again whenever it changes.
void SidebarSearchField::updateClearIcon() {
    m_clear->setIcon(QIcon(symbolPixmap(QStringLiteral("xmark.circle.fill"), 12,
                                        toneColor(Tone::secondary, colorScheme(this)), 2.0)));
}

void SidebarSearchField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) updateClearIcon();
    QWidget::changeEvent(event);
}

void SidebarSearchField::refresh() {
    if (m_field->text() != m_shell.query()) m_field->setText(m_shell.query());
    m_clear->setVisible(!m_shell.query().isEmpty());
    update();
}

bool SidebarSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int count = m_resultCount ? m_resultCount() : 0;
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            if (count < 1) return false;
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            const int next = std::clamp(m_shell.highlighted() + step, 0, count - 1);
            if (next != m_shell.highlighted()) m_shell.setHighlighted(next);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (!m_shell.query().isEmpty()) m_shell.setQuery(QString());
            else m_field->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    QColor fill = controlBackgroundColor(scheme);
    fill.setAlphaF(0.7);
    const bool focused = m_field->hasFocus();
    const double width = focused ? 2.0 : 1.0;
    const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.fillPath(roundedRectPath(r, 7), fill);
    p.setPen(QPen(focused ? brand::accentText().resolve(scheme) : separatorColor(scheme), width));
    p.drawPath(roundedRectPath(r, 7));
}

// ------------------------------------------------------------------ sidebar

ShellSidebar::ShellSidebar(const ShellEnvironment& environment, std::function<SidebarItem()> current,
                           std::function<int()> resultCount, std::function<void()> openHighlighted, QWidget* parent)
    : QWidget(parent), m_env(environment), m_current(std::move(current)) {
    setObjectName(QStringLiteral("shellSidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    m_search = new SidebarSearchField(*m_env.shell, std::move(resultCount), std::move(openHighlighted), this);
    auto* searchHolder = new QWidget(this);
    auto* sh = new QHBoxLayout(searchHolder);
    sh->setContentsMargins(10, 0, 10, 8);
    sh->addWidget(m_search);
    column->addWidget(searchHolder);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHolder = new QWidget;
    m_listLayout = new QVBoxLayout(m_listHolder);
    m_listLayout->setContentsMargins(10, 0, 10, 10);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_listHolder);
    column->addWidget(scroll, 1);
    column->addWidget(insetDivider(0));
    m_settingsHolder = new QWidget(this);
    auto* settingsLayout = new QVBoxLayout(m_settingsHolder);
    settingsLayout->setContentsMargins(10, 8, 10, 8);
    column->addWidget(m_settingsHolder);

    for (QObject* source : std::initializer_list<QObject*>{m_env.directory, m_env.appSettings, m_env.shell})
        if (source) onChanged(source, this, [this] { scheduleRefresh(); });
    refresh();
}

void ShellSidebar::scheduleRefresh() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { if (m_pending) refresh(); }, Qt::QueuedConnection);
}

int ShellSidebar::fadeDuration() const { return m_env.display.reduceMotion ? 0 : 160; }

void ShellSidebar::toggle(ToolCategory category) {
    ShellState& shell = *m_env.shell;
    m_fadeIn = shell.expanded() == category ? std::nullopt : std::optional<ToolCategory>(category);
    shell.setExpanded(shell.expanded() == category ? std::nullopt : std::optional<ToolCategory>(category));
}

void ShellSidebar::refresh() {
    m_pending = false;
    const SidebarItem current = m_current ? m_current() : SidebarItem::overview();
    const ToolReader& dir = *m_env.directory;
    auto open = [env = m_env](const SidebarItem& item) { return [env, item] { env.open(item); }; };

    auto* list = new QWidget(m_listHolder);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto heading = [&](const QString& text) {
        auto* label = new TextLabel(text.toUpper(), TextStyle::subheadline, Tone::secondary);
        label->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
        label->setAccessibleName(text);
        label->setContentsMargins(8, 14, 0, 4);
        layout->addWidget(label);
    };
    auto toolRow = [&](ToolID tool, bool nested) {
        layout->addWidget(new SidebarRow(info(tool).name, info(tool).symbol, current == SidebarItem::tool(tool), nested,
                                         open(SidebarItem::tool(tool)), attentionText(dir, tool)));
    };

    layout->addWidget(new SidebarRow(QStringLiteral("Overview"), QStringLiteral("house"),
                                     current == SidebarItem::overview(), false, open(SidebarItem::overview()), {}));
    layout->addWidget(new SidebarRow(QStringLiteral("All Tools"), QStringLiteral("square.grid.2x2"),
                                     current == SidebarItem::allTools(), false, open(SidebarItem::allTools()), {}));
    heading(QStringLiteral("Favourites"));
    if (m_env.appSettings)
        for (ToolID tool : listedFavourites(dir, *m_env.appSettings)) toolRow(tool, false);
    layout->addWidget(new SidebarRow(QStringLiteral("Favourites"), QStringLiteral("star"),
                                     current == SidebarItem::favourites(), false, open(SidebarItem::favourites()), {}));
    heading(QStringLiteral("Tools"));
    for (ToolCategory category : allCategories()) {
        const std::vector<ToolID> tools = listedTools(dir, category);
        if (tools.empty()) continue;
        const bool isOpen = m_env.shell->expanded() == category;
        auto* header = new SidebarCategoryHeader(category, isOpen, categoryAttentionText(dir, tools));
        connect(header, &QAbstractButton::clicked, this, [this, category] { toggle(category); });
        layout->addWidget(header);
        if (isOpen) {
            const bool fade = m_fadeIn == category && fadeDuration() > 0;
            for (ToolID tool : tools) {
                toolRow(tool, true);
                if (!fade) continue;
                QWidget* row = layout->itemAt(layout->count() - 1)->widget();
                auto* effect = new QGraphicsOpacityEffect(row);
                row->setGraphicsEffect(effect);
                auto* animation = new QPropertyAnimation(effect, "opacity", row);
                animation->setDuration(fadeDuration());
                animation->setEasingCurve(QEasingCurve::OutCubic);
                animation->setStartValue(0.0);
                animation->setEndValue(1.0);
                animation->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
    }
    layout->addStretch(1);
    m_fadeIn.reset();

    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = list;
    m_listLayout->addWidget(list);
    // Shown now, not on a later pass, so no frame shows an empty sidebar.
    list->show();

    if (m_settings) {
        m_settings->hide();
        m_settings->deleteLater();
    }
    m_settings = new SidebarRow(QStringLiteral("Settings"), QStringLiteral("gearshape"), isSettingsPage(current), false,
                                open(SidebarItem::general()), settingsAttentionText(dir), m_settingsHolder);
    m_settingsHolder->layout()->addWidget(m_settings);
    m_settings->show();
}

} // namespace vantrel
