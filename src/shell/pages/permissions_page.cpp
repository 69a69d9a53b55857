#include "shell/pages/permissions_page.h"

#include "model/permissions/permission_center.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/page_card.h"
#include "kit/ui/tiles.h"
#include "shell/pages/page_model.h"

#include <QPainterPath>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

namespace {

DynamicColor permissionTint(AppPermission permission) {
    if (auto tool = tintTool(permission)) return DynamicColor::fixed(rgbColor(info(*tool).color));
    return brand::danger();
}

class ToolChip : public QAbstractButton {
public:
    ToolChip(ToolID tool, const std::optional<QString>& note, const QString& reason, QWidget* parent = nullptr)
        : QAbstractButton(parent) {
        setText(info(tool).name);
        setObjectName(QStringLiteral("chip.") + rawValue(tool));
        setToolTip(reason);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(5);
        row->addWidget(new ToolTile(tool, 16));
        row->addWidget(new TextLabel(info(tool).name, TextStyle::caption));
        if (note) row->addWidget(new TextLabel(*note, TextStyle::caption, Tone::secondary));
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRectPath(rect(), height() / 2.0), fillColor(FillLevel::quaternary, colorScheme(this)));
    }
};

} // namespace

PermissionsView::PermissionsView(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::settings, 24, parent), m_watching(environment.permissions) {
    setObjectName(QStringLiteral("page.permissions"));
    watch(m_env.directory);
    watch(m_env.permissions);
    rebuild();
}

void PermissionsView::showEvent(QShowEvent* event) {
    ShellPage::showEvent(event);
    m_watching.start();
}
void PermissionsView::hideEvent(QHideEvent* event) {
    ShellPage::hideEvent(event);
    m_watching.stop();
}

void PermissionsView::build(QVBoxLayout* column) {
    const std::vector<AppPermission> listed = listedPermissions(*m_env.directory);
    const int allowed = m_env.permissions ? allowedCount(listed, m_env.permissions->states()) : 0;
    column->addWidget(settingsHeaderCard(QStringLiteral("hand.raised.fill"), QColor(26, 104, 234),
                                         QStringLiteral("Permissions"), permissionsSummary(allowed, int(listed.size()))));
    auto* rows = new QWidget;
    auto* v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    for (AppPermission p : listed) v->addWidget(row(p));
    column->addWidget(rows);
    auto* foot = new TextLabel(QStringLiteral("You can turn any permission off again in System Settings › Privacy & "
                                              "Security. The tools that use it stop doing that part, and say so on their page."),
                               TextStyle::caption, Tone::secondary);
    foot->setWraps(true);
    column->addWidget(foot);
}

QWidget* PermissionsView::row(AppPermission permission) {
    const PermissionState state = m_env.permissions ? m_env.permissions->state(permission) : PermissionState::unknown;
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new SymbolTile(symbol(permission), permissionTint(permission), 32), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* name = new TextLabel(title(permission), TextStyle::headline);
    auto* explain = new TextLabel(explanation(permission), TextStyle::callout, Tone::secondary);
    explain->setWraps(true);
    texts->addWidget(name);
    texts->addWidget(explain);
    top->addLayout(texts, 1);
    top->addSpacing(12);
    const PermissionBadge badge = permissionBadge(permission, state);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(4);
    auto* badgeIcon = new SymbolView(badge.symbol, 13);
    badgeIcon->setFixedSize(15, 15);
    auto* badgeText = new TextLabel(badge.text, TextStyle::callout);
    badgeText->setObjectName(QStringLiteral("badge"));
    if (state == PermissionState::allowed) {
        badgeIcon->setColor(brand::success());
        badgeText->setColor(brand::success());
    } else if (state == PermissionState::denied) {
        badgeIcon->setColor(brand::warning());
        badgeText->setColor(brand::warning());
    } else {
        badgeIcon->setTone(Tone::secondary);
        badgeText->setTone(Tone::secondary);
    }
    badgeRow->addWidget(badgeIcon);
    badgeRow->addWidget(badgeText);
    top->addLayout(badgeRow);
    top->setAlignment(badgeRow, Qt::AlignTop);
    v->addLayout(top);

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(6, false, chips);
    const ShellEnvironment env = m_env;
    for (const PermissionUser& user : permissionUsers(*m_env.directory, permission)) {
        auto* chip = new ToolChip(user.tool, chipNote(user, permission), user.need.reason);
        const ToolID tool = user.tool;
        connect(chip, &QAbstractButton::clicked, chip, [env, tool] { env.open(SidebarItem::tool(tool)); });
        flow->addWidget(chip);
    }
    v->addWidget(chips);

    const std::vector<PermissionAction> actions = permissionActions(permission, state);
    if (!actions.empty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        PermissionCenter* center = m_env.permissions;
        for (PermissionAction action : actions) {
            KitButton* button = nullptr;
            switch (action) {
            case PermissionAction::openAutomationSettings:
                button = actionButton(QStringLiteral("Open System Settings"), int(ButtonStyle::standard), [center, permission] {
                    if (center) center->openSettings(permission);
                });
                button->setSmall(true); // the whole row uses the small control size
                buttons->addWidget(button);
                buttons->addWidget(new TextLabel(QStringLiteral("Music and Spotify ask the first time you control them from the notch."),
                                                 TextStyle::caption, Tone::secondary));
                button = nullptr;
                break;
            case PermissionAction::installInBatteryCare:
                button = actionButton(QStringLiteral("Install in Battery Care…"), int(ButtonStyle::standard), [center, permission] {
                    if (center) center->request(permission);
                });
                break;
            case PermissionAction::allow:
                button = actionButton(QStringLiteral("Allow…"), int(ButtonStyle::prominent), [center, permission] {
                    if (center) center->request(permission);
                });
                break;
            case PermissionAction::openSystemSettings:
                button = actionButton(QStringLiteral("Open System Settings"), int(ButtonStyle::standard), [center, permission] {
                    if (center) center->request(permission);
                });
                break;
            case PermissionAction::quitAndReopen:
                button = actionButton(QStringLiteral("Quit & Reopen"), int(ButtonStyle::standard), [env, content] {
                    if (!env.reopen())
                        env.dialogs.tell(content, QStringLiteral("That didn't work"), QString::fromUtf8(kReopenFailedText));
                });
                button->setToolTip(QStringLiteral("macOS applies ") + title(permission) +
                                   QStringLiteral(" after Vantrel starts again"));
                break;
            }
            if (button) {
                button->setSmall(true);
                buttons->addWidget(button);
            }
        }
        buttons->addStretch(1);
        v->addLayout(buttons);
    }
    auto* card = new PageCard(16, content);
    card->setObjectName(QStringLiteral("permission.") + rawValue(permission));
    return card;
}

} // namespace vantrel
