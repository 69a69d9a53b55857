#include "tools/battery_care/page/battery_care_page.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_environment.h"
#include "kit/ui/widgets.h"
#include "tools/battery_care/page/battery_history_card.h"
#include "tools/battery_care/page/battery_tiles.h"
#include "tools/battery_care/page/parts/care_card.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {

using Kind = ToolNotice::Kind;
using Slot = BatteryNoticeSpec::Slot;
using State = BatteryHelperClient::InstallState;

QString loginItemsPlace(bool atLeast15) {
    return atLeast15 ? QStringLiteral("General \u203A Login Items & Extensions") : QStringLiteral("General \u203A Login Items");
}

// The ring in the header: the charge as an arc, the percent in the middle.
class BatteryRing final : public QWidget {
public:
    explicit BatteryRing(BatteryCareStore& store, QWidget* parent = nullptr) : QWidget(parent), m_store(&store) {
        setFixedSize(60, 60);
        setObjectName(QStringLiteral("batteryRing"));
        onChanged(&store, this, [this] {
            update();
            setAccessibleName(text());
        });
        setAccessibleName(text());
    }

private:
    QString text() const {
        if (!m_store) return {};
        const auto& s = m_store->state();
        return QString::number(s ? s->percent : 0) + QLatin1Char('%');
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_store) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        const ColorScheme scheme = ColorScheme::light;
        QPen track(toneColor(Tone::quaternary, scheme), 6);
        p.setPen(track);
        p.drawEllipse(box);
        const QString name = batteryRingColor(*m_store);
        QColor colour = name == QLatin1String("success") ? brand::success().resolve(scheme)
                        : name == QLatin1String("danger") ? brand::danger().resolve(scheme)
                        : name == QLatin1String("accent") ? brand::accentColor().resolve(scheme)
                                                          : QColor(142, 142, 147);
        const auto& s = m_store->state();
        const double fraction = s ? std::clamp(double(s->percent) / 100.0, 0.0, 1.0) : 0.0;
        QPen arc(colour, 6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arc);
        p.drawArc(box, 90 * 16, -int(std::round(fraction * 360 * 16)));
        QFont f = textFont(TextStyle::callout, QFont::DemiBold);
        p.setFont(f);
        p.setPen(toneColor(Tone::primary, scheme));
        const bool charging = s && s->isCharging;
        QRectF textBox = QRectF(rect());
        if (charging) textBox.adjust(0, -8, 0, -8);
        p.drawText(textBox, Qt::AlignCenter, text());
        if (charging)
            paintSymbol(p, QRectF(width() / 2.0 - 5, height() / 2.0 + 4, 10, 10), QStringLiteral("bolt.fill"),
                        brand::success().resolve(scheme));
    }
    QPointer<BatteryCareStore> m_store;
};

Binding<bool> settingBinding(BatteryCareStore* s, std::function<bool&(BatteryCareSettings&)> field) {
    return Binding<bool>{[s, field] {
                             BatteryCareSettings copy = s->settings();
                             return field(copy);
                         },
                         [s, field](bool on) {
                             BatteryCareSettings next = s->settings();
                             field(next) = on;
                             s->setSettings(next);
                         },
                         s};
}

QWidget* helperNotice(BatteryCareStore* s, HelperNoticeKind kind, const BatteryCarePageServices& services) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("helperNotice"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* symbol = new SymbolView(QStringLiteral("lock.shield"), 28);
    symbol->setColor(kind == HelperNoticeKind::replace ? brand::warning() : brand::accentText());
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    QString title, body;
    switch (kind) {
    case HelperNoticeKind::install:
        title = QStringLiteral("Install the charging helper");
        body = QStringLiteral("Only a part of macOS that runs as administrator can change how the battery charges. Vantrel comes "
                              "with a small helper for that, which an administrator allows once in System Settings. It keeps "
                              "your limit even with Vantrel closed, and Remove puts charging back to normal.");
        break;
    case HelperNoticeKind::approve:
        title = QStringLiteral("Allow the charging helper");
        body = QStringLiteral("Turn on Vantrel in System Settings \u203A ") + loginItemsPlace(services.atLeastMacOS15) +
               QStringLiteral(", under Allow in the Background. macOS asks for an administrator's password. This page updates "
                              "by itself.");
        break;
    case HelperNoticeKind::replace:
        title = QStringLiteral("Replace the old charging helper");
        body = QStringLiteral("An earlier Vantrel installed a helper that macOS can't protect, and charging isn't being "
                              "controlled by this version. Allow the new helper in System Settings and it removes the old one.");
        break;
    case HelperNoticeKind::restart:
        title = QStringLiteral("Restart to finish");
        body = QStringLiteral("The old charging helper is still running, so the new one isn't changing anything yet. Restart "
                              "your Mac to finish removing it.");
        break;
    case HelperNoticeKind::outdated:
        title = QStringLiteral("This charging helper is older");
        body = QStringLiteral("A newer one was already used on this Mac, so this one changes nothing. If you meant to go back to "
                              "this version, an administrator can allow it. Otherwise, update Vantrel.");
        break;
    }
    column->addWidget(new TextLabel(title, TextStyle::headline));
    auto* bodyLabel = new TextLabel(body, TextStyle::callout, Tone::secondary);
    bodyLabel->setWordWrap(true);
    column->addWidget(bodyLabel);
    if (const auto& message = s->installMessage()) {
        auto* m = new TextLabel(*message, TextStyle::caption);
        m->setColor(brand::warning());
        m->setWordWrap(true);
        column->addWidget(m);
    }
    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& text, ButtonStyle style, std::function<void()> run) {
        auto* b = new KitButton(text, style);
        QObject::connect(b, &QPushButton::clicked, box, run);
        buttons->addWidget(b);
    };
    QPointer<BatteryCareStore> weak(s);
    switch (kind) {
    case HelperNoticeKind::install:
        add(QStringLiteral("Install Helper"), ButtonStyle::prominent, [weak] { if (weak) weak->pushSettingsWhenAllowed(); });
        break;
    case HelperNoticeKind::approve:
        add(QStringLiteral("Open System Settings"), ButtonStyle::prominent, [open = services.openLoginItems] { if (open) open(); });
        break;
    case HelperNoticeKind::replace:
        add(QStringLiteral("Replace Helper"), ButtonStyle::prominent, [weak] { if (weak) weak->pushSettingsWhenAllowed(); });
        break;
    case HelperNoticeKind::restart: break;
    case HelperNoticeKind::outdated:
        add(QStringLiteral("Use This Version\u2026"), ButtonStyle::standard, [weak] { if (weak) weak->allowOlderHelper(); });
        add(QStringLiteral("Remove Helper\u2026"), ButtonStyle::standard, [weak] { if (weak) weak->removeHelper(); });
        if (s->canForceRemoval())
            add(QStringLiteral("Remove Anyway\u2026"), ButtonStyle::standard, [weak] { if (weak) weak->confirmForcedRemoval(); });
        break;
    }
    buttons->addStretch();
    if (buttons->count() > 1) {
        column->addSpacing(4);
        column->addLayout(buttons);
    } else {
        delete buttons;
    }
    row->addLayout(column, 1);
    return box;
}

QWidget* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.1); margin-left: 14px;"));
    return line;
}

QWidget* chargingControls(BatteryCareStore* s) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("chargingControls"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const BatteryCareSettings& settings = s->settings();
    const ChargeConfig& c = settings.charge;
    const auto& status = s->helper();
    const bool canRunOnBattery = status && status->canRunOnBattery;
    rows->addWidget(new SettingsToggleRow(QStringLiteral("Limit charging"), QStringLiteral("Charge to a level you choose, then stop."),
                                          settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.isOn; })));
    if (c.isOn) {
        auto* sliderBox = new QWidget;
        auto* sliderRow = new QHBoxLayout(sliderBox);
        sliderRow->setContentsMargins(0, 0, 0, 0);
        sliderRow->setSpacing(10);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("limitSlider"));
        slider->setRange(50, 100);
        slider->setSingleStep(5);
        slider->setPageStep(5);
        slider->setFixedWidth(200);
        slider->setValue(int(c.limit));
        auto* value = new TextLabel(QString::number(c.limit) + QLatin1Char('%'), TextStyle::body);
        value->setFixedWidth(40);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QObject::connect(slider, &QSlider::valueChanged, slider, [s](int v) {
            const int stepped = (v / 5) * 5;
            BatteryCareSettings next = s->settings();
            next.charge.limit = stepped;
            s->setSettings(next);
        });
        sliderRow->addWidget(slider);
        sliderRow->addWidget(value);
        rows->addWidget(new SettingsRow(QStringLiteral("Charge to"),
                                        QString::number(c.limit) + QStringLiteral("%. 80% is a good everyday level."), false,
                                        std::nullopt, sliderBox));
        auto* sailing = new QWidget;
        auto* segs = new QHBoxLayout(sailing);
        segs->setContentsMargins(0, 0, 0, 0);
        segs->setSpacing(0);
        for (int points : {0, 5, 10, 15}) {
            auto* b = new KitButton(points == 0 ? QStringLiteral("Off") : QString::number(points) + QLatin1Char('%'),
                                    c.sailing == points ? ButtonStyle::prominent : ButtonStyle::standard);
            b->setSmall(true);
            QObject::connect(b, &QPushButton::clicked, b, [s, points] {
                BatteryCareSettings next = s->settings();
                next.charge.sailing = points;
                s->setSettings(next);
            });
            segs->addWidget(b);
        }
        rows->addWidget(new SettingsRow(
            QStringLiteral("Sailing"),
            c.sailing != 0 ? QStringLiteral("Drifts down to %1% before charging again, so it isn't topped up all day.").arg(c.limit - c.sailing)
                           : QStringLiteral("Off: charging starts again as soon as it dips below the limit."),
            false, std::nullopt, sailing));

        auto* actions = new QWidget;
        actions->setObjectName(QStringLiteral("chargeActions"));
        auto* actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(14, 10, 14, 10);
        actionRow->setSpacing(10);
        if (c.topUp) {
            auto* cancel = new KitButton(QStringLiteral("Cancel Top Up"), ButtonStyle::standard);
            QObject::connect(cancel, &QPushButton::clicked, cancel, [s] {
                BatteryCareSettings next = s->settings();
                next.charge.topUp = false;
                s->setSettings(next);
            });
            actionRow->addWidget(cancel);
        } else {
            auto* top = new KitButton(QStringLiteral("Top Up to 100%"), ButtonStyle::standard);
            top->setToolTip(QStringLiteral("Charge to 100% once; back to %1% after you unplug.").arg(c.limit));
            QObject::connect(top, &QPushButton::clicked, top, [s] { s->topUp(); });
            actionRow->addWidget(top);
        }
        if (canRunOnBattery) {
            auto* down = new KitButton(QStringLiteral("Run Down to %1%\u2026").arg(c.limit), ButtonStyle::standard);
            const double percent = s->state() ? double(s->state()->percent) : 0.0;
            down->setEnabled(!c.discharge && double(c.limit) < percent);
            QObject::connect(down, &QPushButton::clicked, down, [s] { s->confirmRunDown(); });
            actionRow->addWidget(down);
            auto* calibrate = new KitButton(QStringLiteral("Calibrate\u2026"), ButtonStyle::standard);
            calibrate->setEnabled(!(status && status->calibration));
            QObject::connect(calibrate, &QPushButton::clicked, calibrate, [s] { s->calibrate(); });
            actionRow->addWidget(calibrate);
        }
        actionRow->addStretch();
        QString progress;
        if (status && status->calibration) {
            switch (*status->calibration) {
            case CalibrationStep::toFull: progress = QStringLiteral("Step 1 of 3: charging to 100%"); break;
            case CalibrationStep::toLow: progress = QStringLiteral("Step 2 of 3: running down to 10%"); break;
            case CalibrationStep::backToFull: progress = QStringLiteral("Step 3 of 3: charging back to 100%"); break;
            }
        }
        if (!progress.isEmpty()) actionRow->addWidget(new TextLabel(progress, TextStyle::caption, Tone::secondary));
        rows->addWidget(actions);
        rows->addWidget(divider());
        rows->addWidget(new SettingsToggleRow(
            QStringLiteral("Heat protection"),
            QStringLiteral("Pause charging when the battery reaches %1\u00B0.").arg(qint64(std::trunc(c.heatLimit))),
            settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.heatProtection; })));
        rows->addWidget(new SettingsToggleRow(QStringLiteral("Pause while your Mac works hard"),
                                              QStringLiteral("During long builds and exports, when it's hot, charging waits."),
                                              settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.pauseWhenBusyAndHot; })));
        if (canRunOnBattery)
            rows->addWidget(new SettingsToggleRow(
                QStringLiteral("Run down to the limit automatically"),
                QStringLiteral("Above the limit, use the battery while plugged in until it's back down."),
                settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.autoDischarge; })));
        rows->addWidget(new SettingsToggleRow(QStringLiteral("Stop charging while asleep"),
                                              QStringLiteral("The battery stays where it was overnight."),
                                              settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.stopWhileAsleep; })));
        rows->addWidget(new SettingsToggleRow(QStringLiteral("Keep the limit when Vantrel is closed"),
                                              QStringLiteral("The helper keeps to it until you turn it off."),
                                              settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.keepWhenAppClosed; })));
        rows->addWidget(new SettingsToggleRow(QStringLiteral("Stay awake until the limit is reached"),
                                              QStringLiteral("So a short charge before you leave isn't cut off by sleep."),
                                              settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.stayAwakeUntilLimit; })));
        if (status && status->canSetLight)
            rows->addWidget(new SettingsToggleRow(QStringLiteral("MagSafe light shows the limit"),
                                                  QStringLiteral("Green at the limit, orange while charging or paused for heat."),
                                                  settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.charge.magSafeLight; })));
    }
    rows->addWidget(divider());
    auto* helperButtons = new QWidget;
    auto* hb = new QHBoxLayout(helperButtons);
    hb->setContentsMargins(0, 0, 0, 0);
    QPointer<BatteryCareStore> weak(s);
    if (s->canForceRemoval()) {
        auto* anyway = new KitButton(QStringLiteral("Remove Anyway\u2026"), ButtonStyle::standard);
        QObject::connect(anyway, &QPushButton::clicked, anyway, [weak] { if (weak) weak->confirmForcedRemoval(); });
        hb->addWidget(anyway);
    }
    auto* remove = new KitButton(QStringLiteral("Remove\u2026"), ButtonStyle::standard);
    QObject::connect(remove, &QPushButton::clicked, remove, [weak] { if (weak) weak->removeHelper(); });
    hb->addWidget(remove);
    const auto& message = s->installMessage();
    rows->addWidget(new SettingsRow(QStringLiteral("Charging helper"),
                                    message.value_or(QStringLiteral("Installed. Remove it to give charging and power settings back to macOS.")),
                                    message.has_value(), std::nullopt, helperButtons));
    return panel;
}

QWidget* chargingCard(BatteryCareStore* s, const BatteryCarePageServices& services) {
    auto* holder = new QWidget;
    rebuildOn(
        s, holder,
        [s] {
            // Everything the card's shape depends on; values inside rows follow their bindings.
            const auto& st = s->helper();
            const auto& c = s->settings().charge;
            return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                .arg(int(chargingCardNotice(*s).value_or(HelperNoticeKind(99))))
                .arg(st ? QStringLiteral("%1%2%3%4").arg(st->canStopCharging).arg(st->canRunOnBattery).arg(st->canSetLight)
                                 .arg(st->calibration ? int(*st->calibration) : -1)
                        : QStringLiteral("none"))
                .arg(c.isOn).arg(c.limit).arg(c.sailing).arg(c.topUp).arg(c.discharge)
                .arg(s->installMessage().value_or(QString()) + QString::number(s->canForceRemoval()))
                // Only whether Run Down can start, not the percent itself: a new reading mustn't remake the card.
                .arg(QString::number(s->state() && double(c.limit) < double(s->state()->percent)) + QLatin1Char('|') +
                     QString::number(c.heatLimit));
        },
        [s, services]() -> QWidget* {
            if (auto kind = chargingCardNotice(*s)) return helperNotice(s, *kind, services);
            if (s->helper() && !s->helper()->canStopCharging) {
                auto* n = new ToolNotice(Kind::info, std::nullopt,
                                         QStringLiteral("This Mac or macOS version doesn't let apps control charging yet. Health, "
                                                        "alerts and everything else still work."));
                n->setObjectName(QStringLiteral("unsupportedNotice"));
                return n;
            }
            return chargingControls(s);
        });
    return careCard(QStringLiteral("Charging"),
                    QStringLiteral("Keeping the battery below 100% while plugged in is best for its life."),
                    QStringLiteral("Turn off Optimised Battery Charging in System Settings \u203A Battery so the two don't disagree."),
                    holder);
}

QWidget* powerModesBlock(BatteryCareStore* s) {
    auto* holder = new QWidget;
    rebuildOn(
        s, holder,
        [s] {
            return QStringLiteral("%1|%2").arg(int(s->helperState())).arg(s->helper() && s->helper()->canHighPowerMode);
        },
        [s]() -> QWidget* {
            auto* block = new SettingsBlock(QStringLiteral("Power Modes"));
            block->setObjectName(QStringLiteral("powerModesBlock"));
            if (s->helperState() != State::installed) {
                auto* note = new TextLabel(QStringLiteral("Install and allow the charging helper (on the Battery tab) to switch "
                                                          "power modes automatically."),
                                           TextStyle::caption, Tone::secondary);
                note->setWordWrap(true);
                note->setContentsMargins(14, 12, 14, 12);
                block->addRow(note);
                return block;
            }
            block->addRow(new SettingsToggleRow(QStringLiteral("Low Power Mode on battery"),
                                                QStringLiteral("Longer battery life; your Mac runs a little slower."),
                                                settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.lowPowerOnBattery; })));
            block->addRow(new SettingsToggleRow(QStringLiteral("Low Power Mode on the charger"),
                                                QStringLiteral("Quieter and cooler while plugged in."),
                                                settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.lowPowerOnCharger; })));
            if (s->helper() && s->helper()->canHighPowerMode)
                block->addRow(new SettingsToggleRow(QStringLiteral("High Power Mode on the charger"),
                                                    QStringLiteral("Full speed for heavy work; the fans run more."),
                                                    settingBinding(s, [](BatteryCareSettings& x) -> bool& { return x.highPowerOnCharger; })));
            return block;
        });
    return holder;
}

bool aPageShows() {
    const auto widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("batteryCarePage") && w->isVisible();
    });
}

// The store's slower pace, once the hide or the page's teardown is over: its
// tick at that moment would have the views follow it while they are taken down.
void hiddenLater(QPointer<BatteryCareStore> store) {
    if (!store) return;
    QTimer::singleShot(0, store.data(), [store] {
        if (store && !aPageShows()) store->setPageVisible(false);
    });
}

QWidget* noticeView(BatteryCareStore* s, const BatteryNoticeSpec& spec, const BatteryCarePageServices& services) {
    std::optional<ToolNotice::Action> action;
    QPointer<BatteryCareStore> weak(s);
    if (spec.action) {
        const QString title = *spec.action;
        std::function<void()> run;
        if (title == QLatin1String("Open System Settings")) run = [open = services.openLoginItems] { if (open) open(); };
        else if (title == QLatin1String("Apply My Settings")) run = [weak] { if (weak) weak->pushCurrentSettings(true); };
        else run = [weak] { if (weak) weak->pushSettingsWhenAllowed(); };
        action = ToolNotice::Action{title, run};
    }
    auto* n = new ToolNotice(spec.kind, spec.title, spec.message, action);
    n->setObjectName(QStringLiteral("batteryNotice%1").arg(int(spec.slot)));
    return n;
}

} // namespace

QString batteryPageStatus(const BatteryCareStore& store) {
    QStringList parts;
    const QString health = store.healthSummary().title;
    if (!health.isEmpty()) parts << health;
    const QString line = store.statusLine();
    if (!line.isEmpty()) parts << line;
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::vector<BatteryNoticeSpec> batteryNotices(const BatteryCareStore& s, bool atLeast15) {
    std::vector<BatteryNoticeSpec> out;
    const HealthSummary health = s.healthSummary();
    if (health.isWarning) out.push_back({Slot::health, Kind::warning, health.title, health.message, std::nullopt});

    if (const auto& legacy = s.legacy()) {
        std::optional<QString> action;
        if (s.helperState() == State::needsApproval) action = QStringLiteral("Open System Settings");
        else if (s.helperState() != State::installed) action = QStringLiteral("Replace Helper");
        out.push_back({Slot::installation, legacy->programIsMissing ? Kind::problem : Kind::warning,
                       QStringLiteral("An old charging helper is still installed"),
                       legacy->programIsMissing
                           ? QStringLiteral("It points to a Vantrel that's no longer there, so anything put in its place would run "
                                            "with full control of your Mac. Allow the new helper now and it removes the old one.")
                           : QStringLiteral("An earlier Vantrel installed it in a way macOS can't protect. Allow the new helper "
                                            "and it removes the old one."),
                       action});
    } else if (s.helperState() == State::needsApproval) {
        out.push_back({Slot::installation, Kind::warning, QStringLiteral("Allow the charging helper"),
                       QStringLiteral("Turn on Vantrel in System Settings \u203A ") + loginItemsPlace(atLeast15) +
                           QStringLiteral(". Until then, macOS is in charge of charging."),
                       QStringLiteral("Open System Settings")});
    }
    if (s.helperState() == State::installed && s.helperNeedsSettings())
        out.push_back({Slot::settings, Kind::info, QStringLiteral("Apply your charging settings"),
                       QStringLiteral("The charging helper has no settings yet, so macOS is in charge of charging. Apply the ones "
                                      "on this page to start."),
                       QStringLiteral("Apply My Settings")});
    const auto& problem = s.helperProblem();
    if (s.helperNeedsAdministrator() && problem) {
        out.push_back({Slot::problem, Kind::info, QStringLiteral("An administrator needs to approve that"),
                       *problem + QStringLiteral(" Ask an administrator of this Mac to make the change, or to allow it in "
                                                 "Unattended Changes."),
                       std::nullopt});
    } else if (s.helperState() == State::installed && s.helperUnreachable() && s.settings().charge.isOn) {
        out.push_back({Slot::problem, Kind::problem, QStringLiteral("The charging helper isn't answering"),
                       (problem ? *problem + QLatin1Char(' ') : QString()) +
                           QStringLiteral("Install it again. If that doesn't help, restart your Mac."),
                       QStringLiteral("Install Again")});
    } else if (s.helperState() == State::installed && problem && !s.helperOutdated()) {
        out.push_back({Slot::problem, Kind::info, QStringLiteral("Charging wasn't changed"), *problem, std::nullopt});
    }
    if (s.chargerCantKeepUp())
        out.push_back({Slot::charger, Kind::warning,
                       QStringLiteral("Your %1 W charger can't keep up").arg(s.state()->charger->watts),
                       QStringLiteral("The battery is draining while plugged in, because your Mac is using more than the charger "
                                      "gives. A stronger charger would help."),
                       std::nullopt});
    if (s.thermal() == ThermalState::serious || s.thermal() == ThermalState::critical)
        out.push_back({Slot::heat, Kind::warning, QStringLiteral("Your Mac is slowing down to cool off"),
                       QStringLiteral("Builds, tests and exports take longer until it cools. Charging adds heat, so pausing it helps."),
                       std::nullopt});
    return out;
}

std::optional<HelperNoticeKind> chargingCardNotice(const BatteryCareStore& s) {
    const auto& status = s.helper();
    if (s.helperState() == State::installed && !(status && status->legacyStillRunning) && !s.helperOutdated()) return std::nullopt;
    if (s.helperOutdated()) return HelperNoticeKind::outdated;
    if (s.helperState() == State::installed && status && status->legacyStillRunning) return HelperNoticeKind::restart;
    if (s.helperState() == State::needsApproval) return HelperNoticeKind::approve;
    if (s.helperState() == State::needsUpdate) return HelperNoticeKind::replace;
    if (s.legacy()) return HelperNoticeKind::replace;
    return HelperNoticeKind::install;
}

QString batteryRingColor(const BatteryCareStore& store) {
    const auto& s = store.state();
    if (!s) return QStringLiteral("gray");
    if (s->percent > 20) return s->isCharging || s->isPluggedIn ? QStringLiteral("success") : QStringLiteral("accent");
    return s->isPluggedIn ? QStringLiteral("success") : QStringLiteral("danger");
}

QWidget* makeBatteryCarePage(BatteryCareStore& store, BatteryCarePageServices services, QWidget* parent) {
    BatteryCareStore* s = &store;
    ToolPage::Options options;
    options.status = batteryPageStatus(store);
    options.footer = QStringLiteral(
        "Stays on your Mac: Battery Care reads the battery, the charger and each app's energy use from macOS, and keeps one "
        "summary a day for its history. The charging helper runs as administrator only to change how the battery charges.");
    options.tabs = PageTabs{QStringLiteral("Battery"), false};
    options.hero = new BatteryRing(store);
    auto* page = new ToolPage(ToolID::batteryCare, options, ViewEnvironment{}, parent);
    page->setObjectName(QStringLiteral("batteryCarePage"));

    auto* notices = new QWidget;
    page->addNotice(notices);
    rebuildOn(
        s, notices,
        [s, services] {
            QString key;
            for (const auto& n : batteryNotices(*s, services.atLeastMacOS15))
                key += n.title + n.message + n.action.value_or(QString()) + QLatin1Char('|');
            return key;
        },
        [s, services]() -> QWidget* {
            auto* box = new QWidget;
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            for (const auto& spec : batteryNotices(*s, services.atLeastMacOS15)) layout->addWidget(noticeView(s, spec, services));
            return box;
        });

    auto* use = new QWidget;
    auto* useLayout = new QVBoxLayout(use);
    useLayout->setContentsMargins(0, 0, 0, 0);
    useLayout->setSpacing(24);
    useLayout->addWidget(makeBatteryCards(store));
    useLayout->addWidget(makePowerFlowCard(store));
    useLayout->addWidget(chargingCard(s, services));
    useLayout->addWidget(makeBatteryHistoryCard(store, {services.savePanel, services.alerts, services.hostName, QLocale()}));
    page->addTab(PageTabID::use, use);

    auto* settings = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(24);
    settingsLayout->addWidget(powerModesBlock(s));
    addBatteryPageParts(store, useLayout, settingsLayout, services.parts);
    page->addTab(PageTabID::settings, settings);

    onChanged(s, page, [s, page] {
        if (auto* status = page->header()->statusLabel()) status->setText(batteryPageStatus(*s));
    });

    // The store samples every 3 s and polls the helper while the page shows.
    class VisibilityWatch final : public QObject {
    public:
        VisibilityWatch(BatteryCareStore* store, QWidget* page) : QObject(page), m_store(store) { page->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            if (!m_store) return false;
            if (event->type() == QEvent::Show) {
                m_store->setPageVisible(true);
                m_store->refreshHelperStatus();
            } else if (event->type() == QEvent::Hide) {
                hiddenLater(m_store);
            }
            return false;
        }

    private:
        QPointer<BatteryCareStore> m_store;
    };
    new VisibilityWatch(s, page);
    QObject::connect(page, &QObject::destroyed, s, [weak = QPointer<BatteryCareStore>(s)] { hiddenLater(weak); });
    return page;
}

} // namespace vantrel
