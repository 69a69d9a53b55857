#include "menubar/menu_bar_panel.h"

#include "model/directory/tool_reader.h"
#include "model/navigation/sidebar_item.h"
#include "model/settings/app_settings_store.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/floating_panel.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "menubar/vantrel_menu.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QTextDocument>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace vantrel {

namespace {

bool capturesShown(const AppSettings& settings, const std::set<ToolID>& heldBack) {
    return !settings.hiddenMenuTools.count(ToolID::capture) && !heldBack.count(ToolID::capture);
}

// A thumbnail of a recent capture, 56 × 40 points; a click edits it.
class CaptureThumbnail : public QAbstractButton {
public:
    CaptureThumbnail(const CaptureItem& item, QWidget* parent) : QAbstractButton(parent), m_item(item) {
        setFixedSize(56, 40);
        setCursor(Qt::PointingHandCursor);
        // The name is outside text: a tooltip that looks like markup is shown as written.
        const QString tip = captureItemLabel(item);
        setToolTip(Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip);
        setAccessibleName(QStringLiteral("Edit ") + item.kindLabel + QStringLiteral(", ") + captureItemName(item));
        setObjectName(QStringLiteral("capture.") + item.id);
        // Read when the button renders; a file that cannot be read shows the symbol.
        const QString file =
            item.isRecording() ? QDir(item.url.toLocalFile()).filePath(QStringLiteral("thumbnail.jpg"))
                               : item.url.toLocalFile();
        QImageReader reader(file);
        reader.setAutoTransform(true);
        // Decode no more than the frame needs (at twice its size for sharp displays).
        if (QSize full = reader.size(); full.isValid() && full.width() > 112)
            reader.setScaledSize(full.scaled(QSize(112, 80), Qt::KeepAspectRatioByExpanding));
        m_picture = reader.read();
        setProperty("hasPicture", !m_picture.isNull());
    }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const ColorScheme scheme = colorScheme(this);
        const QRectF r(rect());
        QPainterPath clip = roundedRectPath(r, 6);
        p.setClipPath(clip);
        if (!m_picture.isNull()) {
            // Fill the frame, aspect kept; what overflows is clipped.
            QSizeF s = QSizeF(m_picture.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                        m_picture);
        } else {
            p.fillRect(r, fillColor(FillLevel::quaternary, scheme));
            const QString symbol = m_item.isRecording() ? QStringLiteral("video") : QStringLiteral("photo");
            paintSymbol(p, QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), symbol,
                        toneColor(Tone::secondary, scheme));
        }
        p.setClipping(false);
        QPen border(toneColor(Tone::quaternary, scheme), 1);
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRectPath(r.adjusted(0.5, 0.5, -0.5, -0.5), 6));
    }

private:
    CaptureItem m_item;
    QImage m_picture;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), separatorColor(colorScheme(this)));
    }
};

// A borderless button showing only a symbol.
class IconButton : public QAbstractButton {
public:
    IconButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ColorScheme scheme = colorScheme(this);
        const QColor ink = toneColor(isDown() || underMouse() ? Tone::primary : Tone::secondary, scheme);
        paintSymbol(p, QRectF(4, 4, 16, 16), m_symbol, ink);
    }

private:
    QString m_symbol;
};

QAbstractButton* iconButton(const QString& symbol, const QString& tip, const QString& name, QWidget* parent) {
    auto* b = new IconButton(symbol, parent);
    b->setToolTip(tip);
    b->setAccessibleName(name);
    return b;
}

} // namespace

// ---- state ----

MenuBarPanelState MenuBarPanelState::read(const ToolReader& directory, const AppSettings& settings,
                                          const MenuBarSources& sources, const std::set<ToolID>& heldBack) {
    MenuBarPanelState s;
    s.showsCapture = capturesShown(settings, heldBack);
    s.captureModesEnabled = !(sources.isCapturing && sources.isCapturing());
    if (auto take = sources.take ? sources.take() : std::nullopt) s.recordIsStop = take->isActive();
    s.liveRows = vantrel::liveRows(directory, settings, sources);
    for (ToolID tool : MenuBarTile::shownTools(settings.menuTiles, directory))
        s.tiles.push_back(MenuBarTileState::of(tool, directory));
    if (s.showsCapture && sources.recentItems) {
        s.recent = sources.recentItems(recentLimit);
        if (static_cast<int>(s.recent.size()) > recentLimit) s.recent.resize(recentLimit);
    }
    return s;
}

// ---- panel button ----

PanelButton::PanelButton(const QString& title, const QString& symbol, std::optional<DynamicColor> tint, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_tint(std::move(tint)) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(50);
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    if (!isEnabled()) p.setOpacity(0.4);
    p.fillPath(roundedRectPath(QRectF(rect()), 10),
               fillColor(isDown() ? FillLevel::quaternary : FillLevel::quinary, scheme));
    const QFont titleFont = systemFont(11);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double total = 16 + 4 + titleHeight;
    const double top = (height() - total) / 2;
    const QColor tint = m_tint ? m_tint->resolve(scheme) : toneColor(Tone::primary, scheme);
    paintSymbol(p, QRectF(width() / 2.0 - 8, top, 16, 16), m_symbol, tint);
    p.setFont(titleFont);
    p.setPen(toneColor(Tone::primary, scheme));
    p.drawText(QRectF(0, top + 20, width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---- panel ----

MenuBarPanel::MenuBarPanel(ToolReader& directory, AppSettingsStore& appSettings, const MenuBarSources& sources,
                           MainLoop& loop, MenuBarPanelActions actions, QWidget* parent)
    : QWidget(parent), m_directory(directory), m_appSettings(appSettings), m_sources(sources), m_loop(loop),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(panelWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    MenuAppActions menuActions{m_actions.openMainWindow, m_actions.activateApp, m_actions.terminate};
    m_moreMenu = new VantrelMenu(m_directory, m_appSettings, m_sources, m_loop, menuActions, false, this);

    connect(&m_directory, &ToolReader::changed, this, &MenuBarPanel::refresh);
    connect(&m_appSettings, &AppSettingsStore::changed, this, &MenuBarPanel::refresh);
    for (const QPointer<QObject>& source : m_sources.observed)
        if (source) onChanged(source, this, [this] { refresh(); });
    refresh();
}

MenuBarPanel::~MenuBarPanel() { m_tick.reset(); }

void MenuBarPanel::setHeldBack(std::set<ToolID> tools) {
    m_heldBack = std::move(tools);
    refresh();
}

void MenuBarPanel::refresh() {
    MenuBarPanelState next = MenuBarPanelState::read(m_directory, m_appSettings.settings(), m_sources, m_heldBack);
    if (m_built && next == m_state) return;
    m_state = std::move(next);
    m_built = true;
    // The old content may hold the button whose click led here: it goes once
    // the click has returned.
    if (m_content) {
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = build();
    layout()->addWidget(m_content);
    m_content->show();
    if (isWindow()) adjustSize();
    else if (window() != this) window()->adjustSize();
    updateTicking();
}

QWidget* MenuBarPanel::build() {
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("panelContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);
    content->setFixedWidth(panelWidth);

    if (m_state.showsCapture) stack->addWidget(captureButtons(content));
    for (const LiveRowState& row : m_state.liveRows)
        stack->addWidget(new LiveRow(row, [this](LiveRowState::Action a) { act(a); }, content));
    if (!m_state.tiles.empty()) stack->addWidget(tileGrid(content));
    if (m_state.showsCapture && !m_state.recent.empty()) stack->addWidget(recentCaptures(content));
    stack->addWidget(new Divider(content));
    stack->addWidget(footer(content));
    return content;
}

QWidget* MenuBarPanel::captureButtons(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("captureButtons"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const std::tuple<CaptureMode, const char*, const char*> modes[] = {
        {CaptureMode::area, "Area", "rectangle.dashed"},
        {CaptureMode::window, "Window", "macwindow"},
        {CaptureMode::fullScreen, "Screen", "display"}};
    for (const auto& [mode, title, symbol] : modes) {
        auto* b = new PanelButton(QString::fromUtf8(title), QString::fromUtf8(symbol), std::nullopt, box);
        b->setEnabled(m_state.captureModesEnabled);
        connect(b, &QAbstractButton::clicked, this, [this, mode = mode] {
            dismissThen([capture = m_sources.capture, mode] {
                if (capture) capture(mode);
            });
        });
        row->addWidget(b, 1);
    }
    if (m_state.recordIsStop) {
        auto* stop = new PanelButton(QStringLiteral("Stop"), QStringLiteral("stop.fill"), brand::danger(), box);
        connect(stop, &QAbstractButton::clicked, this, [this] {
            if (m_sources.stopTake) m_sources.stopTake();
        });
        row->addWidget(stop, 1);
    } else {
        auto* record = new PanelButton(QStringLiteral("Record"), QStringLiteral("record.circle"), brand::danger(), box);
        connect(record, &QAbstractButton::clicked, this, [this] {
            dismissThen([start = m_sources.startRecordingSetup] {
                if (start) start();
            });
        });
        row->addWidget(record, 1);
    }
    return box;
}

QWidget* MenuBarPanel::tileGrid(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tileGrid"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int i = 0;
    for (const MenuBarTileState& tile : m_state.tiles) {
        ToolID tool = tile.tool;
        auto* view = new MenuBarTile(tool, [this, tool] { openPage(SidebarItem::tool(tool)); }, m_directory, box);
        grid->addWidget(view, i / 2, i % 2);
        ++i;
    }
    return box;
}

QWidget* MenuBarPanel::recentCaptures(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("recentCaptures"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title = new TextLabel(QStringLiteral("Recent Captures"), TextStyle::body, Tone::secondary, box);
    title->setFontExplicit(systemFont(11, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto* showAll = new KitButton(QStringLiteral("Show All"), ButtonStyle::borderless, box);
    showAll->setFont(systemFont(11));
    connect(showAll, &QAbstractButton::clicked, this, [this] {
        dismissThen([open = m_sources.openCapturePage] {
            if (open) open();
        });
    });
    header->addWidget(showAll);
    stack->addLayout(header);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (const CaptureItem& item : m_state.recent) {
        auto* thumb = new CaptureThumbnail(item, box);
        connect(thumb, &QAbstractButton::clicked, this, [this, item] {
            dismissThen([open = m_sources.openCapture, item] {
                if (open) open(item);
            });
        });
        row->addWidget(thumb, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    stack->addLayout(row);
    return box;
}

QWidget* MenuBarPanel::footer(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("footer"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    auto* open = new KitButton(QStringLiteral("Open Vantrel"), ButtonStyle::borderless, box);
    open->setObjectName(QStringLiteral("openVantrel"));
    connect(open, &QAbstractButton::clicked, this, [this] { openPage(SidebarItem::overview()); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto* more = iconButton(QStringLiteral("ellipsis.circle"), QStringLiteral("Every tool's menu items"),
                            QStringLiteral("More"), box);
    more->setObjectName(QStringLiteral("moreButton"));
    connect(more, &QAbstractButton::clicked, this, [this, more] {
        m_moreMenu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    row->addWidget(more, 0, Qt::AlignVCenter);

    auto* settings = iconButton(QStringLiteral("gearshape"), QStringLiteral("Vantrel Settings (\u2318,)"),
                                QStringLiteral("Vantrel Settings"), box);
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QAbstractButton::clicked, this, [this] { openPage(SidebarItem::general()); });
    row->addWidget(settings, 0, Qt::AlignVCenter);

    auto* quit = iconButton(QStringLiteral("power"), QStringLiteral("Quit Vantrel"), QStringLiteral("Quit Vantrel"), box);
    quit->setObjectName(QStringLiteral("quitButton"));
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (m_actions.terminate) m_actions.terminate();
    });
    row->addWidget(quit, 0, Qt::AlignVCenter);
    return box;
}

void MenuBarPanel::act(LiveRowState::Action action) {
    using Action = LiveRowState::Action;
    switch (action) {
    case Action::pause:
    case Action::resume:
        if (m_sources.togglePause) m_sources.togglePause();
        break;
    case Action::stop:
        if (m_sources.stopTake) m_sources.stopTake();
        break;
    case Action::topUp:
        if (m_sources.topUp) m_sources.topUp();
        break;
    case Action::cancelTopUp:
        if (m_sources.cancelTopUp) m_sources.cancelTopUp();
        break;
    }
    refresh();
}

void MenuBarPanel::openPage(const SidebarItem& item) {
    if (m_actions.dismiss) m_actions.dismiss();
    if (m_actions.openMainWindow) m_actions.openMainWindow();
    m_directory.open(item);
    if (m_actions.activateApp) m_actions.activateApp();
}

void MenuBarPanel::dismissThen(std::function<void()> work) {
    if (m_actions.dismiss) m_actions.dismiss();
    // Not tied to the panel: it runs even after the panel has gone or opened again.
    m_loop.after(deferSeconds, std::move(work));
}

void MenuBarPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    updateTicking();
}

void MenuBarPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
}

void MenuBarPanel::updateTicking() {
    // The recording row's time is redrawn every second while it is on screen.
    const bool recordingRow =
        std::any_of(m_state.liveRows.begin(), m_state.liveRows.end(),
                    [](const LiveRowState& r) { return r.kind == LiveRowState::Kind::recording; });
    if (recordingRow && isVisible()) {
        if (!m_tick.isActive()) m_tick.every(m_loop, 1.0, [this] { refresh(); });
    } else {
        m_tick.reset();
    }
}

// ---- window ----

QPoint menuBarPanelOrigin(const std::optional<QRect>& trayGeometry, const QRect& screen, const QSize& panel) {
    constexpr int margin = 4;
    int x, y;
    if (trayGeometry && !trayGeometry->isEmpty()) {
        x = trayGeometry->x() + trayGeometry->width() / 2 - panel.width() / 2;
        // A tray at the bottom of the screen opens the panel above it.
        if (trayGeometry->center().y() > screen.center().y()) y = trayGeometry->top() - panel.height();
        else y = trayGeometry->bottom() + 1;
    } else {
        x = screen.right() + 1 - panel.width() - margin;
        y = screen.top() + margin;
    }
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - panel.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - panel.height()));
    return {x, y};
}

MenuBarPanelWindow::MenuBarPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("menuBarPanelWindow"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSizeConstraint(QLayout::SetFixedSize);
}

void MenuBarPanelWindow::setPanel(MenuBarPanel* panel) {
    if (m_panel) m_panel->deleteLater();
    m_panel = panel;
    if (panel) {
        panel->setParent(this);
        layout()->addWidget(panel);
    }
}

void MenuBarPanelWindow::showUnder(const std::optional<QRect>& trayGeometry) {
    if (m_panel) m_panel->refresh();
    adjustSize();
    QScreen* screen = nullptr;
    if (trayGeometry && !trayGeometry->isEmpty()) screen = QGuiApplication::screenAt(trayGeometry->center());
    if (!screen) screen = screenUnderPointer();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    move(menuBarPanelOrigin(trayGeometry, area, size()));
    show();
    raise();
}

void MenuBarPanelWindow::toggleUnder(const std::optional<QRect>& trayGeometry) {
    if (isVisible()) hide();
    else showUnder(trayGeometry);
}

} // namespace vantrel
