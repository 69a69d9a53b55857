#include "shell/pages/general_page.h"

#include "model/settings/app_settings_store.h"
#include "model/settings/settings_transfer.h"
#include "kit/base/clock.h"
#include "kit/services/ambient/app_updater.h"
#include "kit/ui/adaptive_grid.h"
#include "platform/devices/update_framework.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tiles.h"
#include "shell/pages/page_model.h"
#include "model/directory/tool_reader.h"

#include <QPainterPath>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

QString appearanceName(AppAppearance a) {
    switch (a) {
    case AppAppearance::system: return QStringLiteral("System");
    case AppAppearance::light: return QStringLiteral("Light");
    case AppAppearance::dark: return QStringLiteral("Dark");
    }
    return {};
}

QString appearanceHelp(AppAppearance a) {
    switch (a) {
    case AppAppearance::system: return QStringLiteral("Light or dark, whichever your Mac is using.");
    case AppAppearance::light: return QStringLiteral("Always light.");
    case AppAppearance::dark: return QStringLiteral("Always dark.");
    }
    return {};
}

namespace {

void paintMiniWindow(QPainter& p, const QRectF& r, bool dark) {
    const QColor background = dark ? QColor(30, 30, 32) : QColor(246, 246, 248);
    const QColor sidebar = dark ? QColor(42, 42, 45) : QColor(231, 231, 235);
    const QColor card = dark ? QColor(50, 50, 54) : QColor(255, 255, 255);
    const QColor ink = dark ? QColor(242, 242, 244) : QColor(29, 29, 31);
    auto inkAt = [&](double a) {
        QColor c = ink;
        c.setAlphaF(a);
        return c;
    };
    const double w = r.width();
    p.fillRect(r, background);
    const QRectF side(r.left(), r.top(), 0.32 * w, r.height());
    p.fillRect(side, sidebar);
    double x = side.left() + 6, y = side.top() + 6;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(inkAt(0.28));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(x + i * 5.5, y, 3.5, 3.5));
    }
    y += 3.5 + 2 + 4;
    auto capsule = [&](double cx, double cy, double width, double height, const QColor& c) {
        p.setBrush(c);
        p.drawRoundedRect(QRectF(cx, cy, width, height), height / 2, height / 2);
    };
    capsule(x, y, 0.2 * w, 4, brand::accentColor().light);
    capsule(x, y + 8, 0.16 * w, 4, inkAt(0.22));
    capsule(x, y + 16, 0.19 * w, 4, inkAt(0.22));
    const double cx = side.right() + 7;
    double cy = r.top() + 11;
    capsule(cx, cy, 0.3 * w, 5, inkAt(0.82));
    cy += 10;
    capsule(cx, cy, 0.42 * w, 3.5, inkAt(0.3));
    cy += 3.5 + 5 + 2;
    const double cardsWidth = r.right() - 7 - cx;
    const double cardWidth = (cardsWidth - 4) / 2;
    for (int i = 0; i < 2; ++i) {
        const QRectF c(cx + i * (cardWidth + 4), cy, cardWidth, r.bottom() - 7 - cy);
        p.setBrush(card);
        p.setPen(QPen(inkAt(0.1), 0.5));
        p.drawRoundedRect(c, 3, 3);
        p.setPen(Qt::NoPen);
    }
}

} // namespace

AppearanceCard::AppearanceCard(AppAppearance appearance, bool isSelected, QWidget* parent)
    : QAbstractButton(parent), m_appearance(appearance), m_selected(isSelected) {
    setText(appearanceName(appearance));
    setObjectName(QStringLiteral("appearance.") + rawValue(appearance));
    setToolTip(appearanceHelp(appearance));
    setAccessibleName(appearanceName(appearance) + QStringLiteral(". ") + appearanceHelp(appearance));
    setFixedSize(sizeHint());
}

void AppearanceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = toneColor(Tone::primary, scheme);
    fill.setAlphaF(m_selected ? 0.09 : (m_hovered ? 0.06 : 0.0));
    p.fillPath(roundedRectPath(bounds, 11), fill);
    p.setPen(QPen(m_selected ? brand::accentText().resolve(scheme) : separatorColor(scheme), m_selected ? 2 : 1));
    p.drawPath(roundedRectPath(bounds, 11));

    const QRectF picture((width() - 104) / 2.0, 8, 104, 66);
    p.save();
    p.setClipPath(roundedRectPath(picture, 7));
    if (m_appearance == AppAppearance::system) {
        paintMiniWindow(p, picture, false);
        QPainterPath half;
        half.moveTo(picture.left() + 0.58 * picture.width(), picture.top());
        half.lineTo(picture.right(), picture.top());
        half.lineTo(picture.right(), picture.bottom());
        half.lineTo(picture.left() + 0.42 * picture.width(), picture.bottom());
        half.closeSubpath();
        p.setClipPath(half, Qt::IntersectClip);
        paintMiniWindow(p, picture, true);
    } else {
        paintMiniWindow(p, picture, m_appearance == AppAppearance::dark);
    }
    p.restore();
    p.setPen(QPen(separatorColor(scheme), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRectPath(picture, 7));

    const QString symbol = m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    const QColor color = m_selected ? brand::accentText().resolve(scheme) : toneColor(Tone::tertiary, scheme);
    QFont font = textFont(TextStyle::callout, m_selected ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics fm(font);
    const int textWidth = fm.horizontalAdvance(text());
    const double total = 14 + 4 + textWidth;
    const double x = (width() - total) / 2.0;
    const double y = picture.bottom() + 8;
    if (m_selected) {
        paintSymbol(p, QRectF(x, y + 1, 14, 14), symbol, color);
    } else {
        p.setPen(QPen(color, 1.2));
        p.drawEllipse(QRectF(x + 1.5, y + 2.5, 11, 11));
    }
    p.setFont(font);
    p.setPen(m_selected ? color : toneColor(Tone::primary, scheme));
    p.drawText(QRectF(x + 18, y, textWidth + 2, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ------------------------------------------------------------------ page

GeneralView::GeneralView(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::settings, 24, parent) {
    setObjectName(QStringLiteral("page.general"));
    watch(m_env.appSettings);
    watch(m_env.directory);
    if (m_env.updates.updater) watch(m_env.updates.updater);
    refreshLogin();
    // An approval given in System Settings shows once the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) return;
        refreshLogin();
        scheduleRebuild();
    });
    rebuild();
}

GeneralView::~GeneralView() {
    if (m_readingsOpen && m_env.stats.pageClosed) m_env.stats.pageClosed();
}

void GeneralView::showEvent(QShowEvent* event) {
    ShellPage::showEvent(event);
    refreshLogin();
    if (m_env.updates.updater) m_env.updates.updater->start();
    if (isUnreleased(ToolID::menuBarStats) && m_env.stats.block && !m_readingsOpen) {
        m_readingsOpen = true;
        if (m_env.stats.pageOpened) m_env.stats.pageOpened();
    }
    if (!m_measured && m_env.data.transfer && m_env.loop) {
        m_measured = true;
        QPointer<GeneralView> self(this);
        m_env.data.transfer->dataSize(*m_env.loop, [self](qint64 size) {
            if (!self) return;
            self->m_folderSize = size;
            self->scheduleRebuild();
        });
    }
    scheduleRebuild();
}

void GeneralView::hideEvent(QHideEvent* event) {
    ShellPage::hideEvent(event);
    m_measured = false; // measured again the next time the block is shown
    if (m_readingsOpen) {
        m_readingsOpen = false;
        if (m_env.stats.pageClosed) m_env.stats.pageClosed();
    }
}

void GeneralView::refreshLogin() {
    if (!m_env.login.status) return;
    const LoginItemStatus status = m_env.login.status();
    m_opensAtLogin = status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
    m_needsApproval = status == LoginItemStatus::requiresApproval;
}

void GeneralView::setLogin(bool on) {
    m_loginProblem = m_env.login.setEnabled ? m_env.login.setEnabled(on) : std::nullopt;
    refreshLogin();
    scheduleRebuild();
}

void GeneralView::updateSettings(const std::function<void(AppSettings&)>& change) {
    if (!m_env.appSettings) return;
    AppSettings next = m_env.appSettings->settings();
    change(next);
    m_env.appSettings->setSettings(next);
}

void GeneralView::build(QVBoxLayout* column) {
    column->addWidget(settingsHeaderCard(QStringLiteral("gearshape.fill"), QColor(142, 142, 147), QStringLiteral("General"),
                                         QStringLiteral("How Vantrel starts, where it shows, and its settings as a whole. "
                                                        "Each tool's own settings are on its page.")));
    auto* settings = new QWidget;
    auto* v = new QVBoxLayout(settings);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(24);
    for (QWidget* block : {appearanceBlock(), startupBlock(), iconsBlock(), menuTilesBlock(), menuContentsBlock(),
                           systemReadingsBlock(), allToolsBlock(), settingsDataBlock(), softwareUpdatesBlock()})
        if (block) v->addWidget(block);
    column->addWidget(settings);
}

QWidget* GeneralView::appearanceBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Appearance"));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    const AppAppearance current = m_env.appSettings ? m_env.appSettings->settings().appearance : AppAppearance::system;
    for (AppAppearance a : kAllAppAppearances) {
        auto* card = new AppearanceCard(a, a == current);
        connect(card, &QAbstractButton::clicked, this, [this, a] { updateSettings([a](AppSettings& s) { s.appearance = a; }); });
        cards->addWidget(card);
    }
    cards->addStretch(1);
    v->addLayout(cards);
    v->addWidget(new TextLabel(QStringLiteral("For every Vantrel window. System follows your Mac."), TextStyle::caption,
                               Tone::secondary));
    block->addRow(content);
    return block;
}

namespace {
ToggleSwitch* smallSwitch(const QString& label, Binding<bool> binding) {
    auto* toggle = new ToggleSwitch(ToggleSwitch::Size::small);
    toggle->setAccessibleName(label);
    toggle->setObjectName(QStringLiteral("switch.") + label);
    toggle->bind(binding);
    return toggle;
}
} // namespace

QWidget* GeneralView::startupBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Startup"));
    const AppSettings s = m_env.appSettings ? m_env.appSettings->settings() : AppSettings{};

    auto* loginControl = new QWidget;
    auto* lc = new QHBoxLayout(loginControl);
    lc->setContentsMargins(0, 0, 0, 0);
    if (m_needsApproval)
        lc->addWidget(actionButton(QStringLiteral("Open Login Items"), int(ButtonStyle::standard), [env = m_env] {
            if (env.login.openLoginItemsSettings) env.login.openLoginItemsSettings();
        }));
    QPointer<GeneralView> self(this);
    lc->addWidget(smallSwitch(QStringLiteral("Open Vantrel when you log in"),
                              {[self] { return self && self->m_opensAtLogin; },
                               [self](bool on) {
                                   if (self) self->setLogin(on);
                               },
                               nullptr}));
    auto* login = new SettingsRow(QStringLiteral("Open Vantrel when you log in"), loginDetail(m_loginProblem, m_needsApproval),
                                  m_loginProblem.has_value() || m_needsApproval, std::nullopt, loginControl);

    AppSettingsStore* store = m_env.appSettings;
    auto field = [store, this](bool AppSettings::*member) {
        return Binding<bool>{[store, member] { return store && store->settings().*member; },
                             [this, member](bool on) { updateSettings([member, on](AppSettings& x) { x.*member = on; }); },
                             store};
    };
    auto* windowSwitch = smallSwitch(QStringLiteral("Show the window when Vantrel opens"), field(&AppSettings::opensWindowAtLaunch));
    windowSwitch->setEnabled(s.showsMenuBarIcon);
    auto* window = new SettingsRow(
        QStringLiteral("Show the window when Vantrel opens"),
        s.showsMenuBarIcon ? QStringLiteral("Turn off to start quietly in the menu bar. Click the icon, or open Vantrel "
                                            "again, to show the window.")
                           : QStringLiteral("Always on while the menu bar icon is hidden, so you can find Vantrel."),
        false, std::nullopt, windowSwitch);
    auto* quitting = new SettingsToggleRow(
        QStringLiteral("Ask before quitting while tools are on"),
        QStringLiteral("Closing the window keeps every tool working; quitting doesn't."), field(&AppSettings::asksBeforeQuitting),
        QStringLiteral("The notch, the menu bar, shortcuts and every tool keep working with the window closed. Quitting "
                       "stops them, so ⌘Q asks first."));
    addRowsWithDividers(block, {login, window, quitting});
    return block;
}

QWidget* GeneralView::iconsBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Dock and Menu Bar"));
    const AppSettings s = m_env.appSettings ? m_env.appSettings->settings() : AppSettings{};
    AppSettingsStore* store = m_env.appSettings;
    auto field = [store, this](bool AppSettings::*member) {
        return Binding<bool>{[store, member] { return store && store->settings().*member; },
                             [this, member](bool on) { updateSettings([member, on](AppSettings& x) { x.*member = on; }); },
                             store};
    };
    auto* dock = new SettingsToggleRow(QStringLiteral("Show Vantrel in the Dock"),
                                       QStringLiteral("Off: Vantrel lives in the menu bar, and the window still opens from its icon."),
                                       field(&AppSettings::showsDockIcon));
    const bool bothHidden = !s.showsDockIcon && !s.showsMenuBarIcon;
    auto* menu = new SettingsRow(
        QStringLiteral("Show the Vantrel icon in the menu bar"),
        bothHidden ? QStringLiteral("With both icons hidden, open Vantrel from Finder or Spotlight to get back here. Its "
                                    "tools and shortcuts keep working.")
                   : QStringLiteral("Its menu has every tool's quick actions. Tools with their own menu bar item keep it either way."),
        bothHidden, std::nullopt, smallSwitch(QStringLiteral("Show the Vantrel icon in the menu bar"), field(&AppSettings::showsMenuBarIcon)));
    addRowsWithDividers(block, {dock, menu});
    return block;
}

namespace {
QCheckBox* toolCheckBox(ToolID tool, bool checked, bool enabled) {
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("check.") + rawValue(tool));
    box->setText(info(tool).name);
    box->setIcon(QIcon(QPixmap()));
    box->setChecked(checked);
    box->setEnabled(enabled);
    return box;
}
QWidget* tileLabelled(QCheckBox* box, ToolID tool) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString name = box->text();
    box->setText(QString());
    box->setAccessibleName(name);
    row->addWidget(box);
    row->addWidget(new ToolTile(tool, 16));
    row->addWidget(new TextLabel(name));
    row->addStretch(1);
    return holder;
}
} // namespace

QWidget* GeneralView::menuTilesBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Menu Bar Panel"));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    v->addWidget(new TextLabel(QStringLiteral("Tiles that switch a tool on or off, up to ") + QString::number(kMenuTileLimit) +
                                   QLatin1Char('.'),
                               TextStyle::caption, Tone::secondary));
    const AppSettings s = m_env.appSettings ? m_env.appSettings->settings() : AppSettings{};
    const std::vector<ToolID> current = currentMenuTiles(s, *m_env.directory);
    auto* grid = new QWidget;
    auto* layout = new AdaptiveGridLayout(200, 10, 6, grid);
    for (ToolID tool : menuTileCandidates(*m_env.directory)) {
        const bool on = std::find(current.begin(), current.end(), tool) != current.end();
        QCheckBox* box = toolCheckBox(tool, on, on || int(current.size()) < kMenuTileLimit);
        connect(box, &QCheckBox::toggled, this, [this, tool](bool checked) {
            const AppSettings now = m_env.appSettings->settings();
            const std::vector<ToolID> next = toggledMenuTiles(currentMenuTiles(now, *m_env.directory), tool, checked);
            updateSettings([next](AppSettings& x) { x.menuTiles = next; });
        });
        layout->addWidget(tileLabelled(box, tool));
    }
    v->addWidget(grid);
    auto* defaults = actionButton(QStringLiteral("Use the Defaults"), int(ButtonStyle::standard),
                                  [this] { updateSettings([](AppSettings& x) { x.menuTiles.reset(); }); });
    defaults->setSmall(true);
    defaults->setEnabled(s.menuTiles.has_value());
    auto* row = new QHBoxLayout;
    row->addWidget(defaults);
    row->addStretch(1);
    v->addLayout(row);
    content->setEnabled(s.showsMenuBarIcon);
    block->addRow(content);
    return block;
}

QWidget* GeneralView::menuContentsBlock() {
    auto* block = new SettingsBlock(QStringLiteral("In the More Menu"));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    auto* note = new TextLabel(QStringLiteral("Tools whose actions are in the panel's More menu. Left out, a tool still works."),
                               TextStyle::caption, Tone::secondary);
    v->addWidget(note);
    const AppSettings s = m_env.appSettings ? m_env.appSettings->settings() : AppSettings{};
    auto* grid = new QWidget;
    auto* layout = new AdaptiveGridLayout(200, 10, 6, grid);
    for (ToolID tool : moreMenuTools(*m_env.directory)) {
        QCheckBox* box = toolCheckBox(tool, !s.hiddenMenuTools.count(tool), true);
        connect(box, &QCheckBox::toggled, this, [this, tool](bool checked) {
            if (m_env.appSettings) m_env.appSettings->setMenuTool(tool, checked);
        });
        layout->addWidget(tileLabelled(box, tool));
    }
    v->addWidget(grid);
    auto* showAll = actionButton(QStringLiteral("Show All"), int(ButtonStyle::standard),
                                 [this] { updateSettings([](AppSettings& x) { x.hiddenMenuTools.clear(); }); });
    showAll->setSmall(true);
    showAll->setEnabled(!s.hiddenMenuTools.empty());
    auto* row = new QHBoxLayout;
    row->addWidget(showAll);
    row->addStretch(1);
    v->addLayout(row);
    v->addWidget(insetDivider(0));
    auto* own = new QHBoxLayout;
    own->setSpacing(6);
    own->addWidget(new TextLabel(QStringLiteral("Their own menu bar items:"), TextStyle::caption, Tone::secondary));
    const ShellEnvironment env = m_env;
    for (ToolID tool : ownMenuItemTools()) {
        if (!m_env.directory->isAvailable(tool)) continue;
        auto* link = actionButton(info(tool).name, int(ButtonStyle::link), [env, tool] { env.open(SidebarItem::tool(tool)); });
        link->setSmall(true);
        own->addWidget(link);
    }
    own->addStretch(1);
    v->addLayout(own);
    content->setEnabled(s.showsMenuBarIcon);
    block->addRow(content);
    return block;
}

QWidget* GeneralView::systemReadingsBlock() {
    if (!isUnreleased(ToolID::menuBarStats) || !m_env.stats.block) return nullptr;
    return m_env.stats.block(QStringLiteral("System Readings"));
}

QWidget* GeneralView::allToolsBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Tools"));
    const std::vector<ToolID> on = m_env.directory->toolsOn();
    auto* button = actionButton(QStringLiteral("Turn Off All…"), int(ButtonStyle::standard), [this] {
        const int n = int(m_env.directory->toolsOn().size());
        const bool yes = m_env.dialogs.ask(
            this, {turnOffAllTitle(n),
                   QStringLiteral("Their shortcuts, menu bar items and background work stop. Your settings for each are kept."),
                   QStringLiteral("Turn Off All"), true});
        if (!yes) return;
        for (ToolID tool : m_env.directory->toolsOn()) m_env.directory->setOn(false, tool);
    });
    button->setEnabled(!on.empty());
    block->addRow(new SettingsRow(QStringLiteral("Turn off every tool"), toolsOnDetail(on), false, std::nullopt, button));
    return block;
}

void GeneralView::showProblem(const QString& message) {
    m_lastProblem = message;
    m_env.dialogs.tell(this, QStringLiteral("That didn't work"), message);
}

void GeneralView::exportSettings() {
    if (!m_env.data.transfer) return;
    const QDateTime now = m_env.clock ? m_env.clock->now() : QDateTime::currentDateTimeUtc();
    if (std::optional<QString> problem = m_env.data.transfer->exportTo(window(), now)) showProblem(*problem);
}

void GeneralView::importSettings() {
    if (!m_env.data.transfer) return;
    std::optional<QString> path;
    if (m_env.data.chooseImportFile) {
        path = m_env.data.chooseImportFile(this);
    } else {
        QFileDialog dialog(window(), QStringLiteral("Choose a file made with Export Settings."));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Property lists (*.plist)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().front();
    }
    if (!path || path->isEmpty()) return;
    auto read = m_env.data.transfer->readImport(*path);
    if (!read) {
        showProblem(read.error().message);
        return;
    }
    m_pendingImport = read.value();
    const bool yes = m_env.dialogs.ask(
        this, {QStringLiteral("Import these settings?"),
               QStringLiteral("Every tool's settings are replaced, and Vantrel opens again to use them. Your files and "
                              "history aren't touched."),
               QStringLiteral("Import and Reopen"), false});
    std::optional<QVariantMap> pending = std::move(m_pendingImport);
    m_pendingImport.reset();
    if (!yes || !pending) return;
    pending->remove(SettingsTransfer::kExportKey);
    stageAndReopen(*pending);
}

void GeneralView::resetSettings() {
    if (!m_env.data.transfer) return;
    const bool yes = m_env.dialogs.ask(
        this, {QStringLiteral("Reset all of Vantrel's settings?"),
               QStringLiteral("Every tool goes back to how it came, and Vantrel opens again. This can't be undone, so "
                              "export your settings first if you might want them back."),
               QStringLiteral("Reset and Reopen"), true});
    if (yes) stageAndReopen(SettingsTransfer::resetDictionary());
}

void GeneralView::stageAndReopen(const QVariantMap& dictionary) {
    const Status<TransferError> staged = m_env.data.transfer->stage(dictionary);
    if (!staged) {
        showProblem(staged.error().message);
        return;
    }
    // The staged file waits for the next start either way; when the new copy
    // can't be started the app keeps running and says so.
    if (!m_env.reopen()) showProblem(QString::fromUtf8(kReopenFailedText));
}

QWidget* GeneralView::settingsDataBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Settings and Data"));
    auto button = [this](const QString& title, void (GeneralView::*action)()) {
        return actionButton(title, int(ButtonStyle::standard), [this, action] { (this->*action)(); });
    };
    auto* exportRow = new SettingsRow(QStringLiteral("Export settings"),
                                      QStringLiteral("Every tool's settings in one file, for safekeeping or another Mac."),
                                      false, QStringLiteral("Your files, history and snippets aren't in it."),
                                      button(QStringLiteral("Export…"), &GeneralView::exportSettings));
    auto* importRow = new SettingsRow(QStringLiteral("Import settings"),
                                      QStringLiteral("Replaces every tool's settings with the ones in the file, then Vantrel opens again."),
                                      false, std::nullopt, button(QStringLiteral("Import…"), &GeneralView::importSettings));
    auto* resetRow = new SettingsRow(QStringLiteral("Reset all settings"), QStringLiteral("Every tool back to how it first was."),
                                     false, QStringLiteral("Your files, history and snippets stay as they are."),
                                     button(QStringLiteral("Reset…"), &GeneralView::resetSettings));
    const ShellEnvironment env = m_env;
    auto* dataRow = new SettingsRow(QStringLiteral("Vantrel's data"), dataRowDetail(m_folderSize), false, std::nullopt,
                                    actionButton(QStringLiteral("Show in Finder"), int(ButtonStyle::standard), [env] {
                                        const QString folder = env.data.applicationSupport;
                                        if (folder.isEmpty()) return;
                                        QDir().mkpath(folder); // a failure is ignored: it is shown anyway
                                        if (env.data.revealInFileManager) env.data.revealInFileManager(folder);
                                        else QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                                    }));
    addRowsWithDividers(block, {exportRow, importRow, resetRow, dataRow});
    return block;
}

QWidget* GeneralView::softwareUpdatesBlock() {
    AppUpdater* updater = m_env.updates.updater;
    if (!updater) return nullptr;
    auto* block = new SettingsBlock(QStringLiteral("Software Updates"));
    const QDateTime now = m_env.clock ? m_env.clock->now() : QDateTime::currentDateTimeUtc();
    QPointer<AppUpdater> guard(updater);
    auto* check = actionButton(QStringLiteral("Check for Updates…"), int(ButtonStyle::standard), [env = m_env, guard] {
        if (env.updates.checkNow) {
            env.updates.checkNow();
        } else if (guard) {
            guard->start();
            guard->controller().checkForUpdates();
        }
    });
    check->setEnabled(updater->canCheckForUpdates());
    std::vector<QWidget*> rows;
    rows.push_back(new SettingsRow(QStringLiteral("Vantrel ") + updater->versionText(),
                                   lastCheckText(updater->lastCheck(), now), false, std::nullopt, check));
    QPointer<AppUpdater> u(updater);
    rows.push_back(new SettingsToggleRow(QStringLiteral("Check for updates automatically"),
                                         QStringLiteral("Once a day. Updates are signed and checked before they're installed."),
                                         {[u] { return u && u->checksAutomatically(); },
                                          [u, self = QPointer<GeneralView>(this)](bool on) {
                                              if (u) u->setChecksAutomatically(on);
                                              // The updater does not announce its own writes.
                                              if (self) self->scheduleRebuild();
                                          },
                                          updater}));
    const bool allowsDownloads = m_env.updates.allowsAutomaticDownloads ? m_env.updates.allowsAutomaticDownloads()
                                                                        : updater->controller().allowsAutomaticUpdates();
    if (allowsDownloads) {
        auto* downloads = new SettingsToggleRow(QStringLiteral("Download and install updates automatically"),
                                                QStringLiteral("Installed the next time Vantrel quits."),
                                                {[u] { return u && u->downloadsAutomatically(); },
                                                 [u](bool on) {
                                                     if (u) u->setDownloadsAutomatically(on);
                                                 },
                                                 updater});
        downloads->setEnabled(updater->checksAutomatically());
        rows.push_back(downloads);
    }
    addRowsWithDividers(block, rows);
    return block;
}

} // namespace vantrel
