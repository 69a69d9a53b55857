// The schedule, alerts and menu-bar blocks of the settings tab, the iPhone
// and iPad block, and where the page places every card of this folder.

#include "tools/battery_care/page/parts/battery_page_parts.h"
#include "tools/battery_care/page/parts/parts_support.h"

#include "kit/ui/settings_rows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {

using namespace parts;
using State = BatteryCareStore::InstallState;

QStringList narrowDayNames() {
    QStringList out;
    const QLocale locale;
    for (int qtDay : {7, 1, 2, 3, 4, 5, 6}) out << locale.dayName(qtDay, QLocale::NarrowFormat);
    return out;
}

AutomationPolicy reportedPolicy(const BatteryCareStore& s) { return s.helper() ? s.helper()->policy : AutomationPolicy{}; }

void writeSchedule(BatteryCareStore* s, const QUuid& id, const std::function<void(BatterySchedule&)>& change) {
    BatteryCareSettings next = s->settings();
    for (BatterySchedule& schedule : next.schedules)
        if (schedule.id == id) change(schedule);
    s->setSettings(next);
}

QWidget* scheduleRow(BatteryCareStore* s, const BatterySchedule& schedule, const QStringList& dayNames) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("scheduleRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(8);
    const QUuid id = schedule.id;
    auto* action = new QComboBox;
    action->setObjectName(QStringLiteral("scheduleAction"));
    for (BatterySchedule::Action a : BatterySchedule::allActions()) action->addItem(BatterySchedule::label(a));
    action->setCurrentIndex(int(schedule.action));
    QObject::connect(action, &QComboBox::currentIndexChanged, action, [s, id](int index) {
        if (index < 0) return;
        writeSchedule(s, id, [index](BatterySchedule& x) { x.action = BatterySchedule::allActions().at(size_t(index)); });
    });
    line->addWidget(action);
    if (schedule.action == BatterySchedule::Action::setLimit) {
        auto* limit = stepper(int(schedule.limit), 50, 100, 5, QStringLiteral("%"),
                              [s, id](int v) { writeSchedule(s, id, [v](BatterySchedule& x) { x.limit = v; }); });
        limit->setObjectName(QStringLiteral("scheduleLimit"));
        line->addWidget(limit);
    }
    auto* time = new QTimeEdit(QTime(int(schedule.time / 60), int(schedule.time % 60)));
    time->setObjectName(QStringLiteral("scheduleTime"));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    QObject::connect(time, &QTimeEdit::timeChanged, time, [s, id](QTime t) {
        writeSchedule(s, id, [t](BatterySchedule& x) { x.time = t.hour() * 60 + t.minute(); });
    });
    line->addWidget(time);
    auto* days = new QHBoxLayout;
    days->setSpacing(2);
    for (int d = 1; d <= 7; ++d) {
        auto* toggle = new QPushButton(dayNames.value(d - 1));
        toggle->setObjectName(QStringLiteral("day%1").arg(d));
        toggle->setCheckable(true);
        toggle->setChecked(schedule.days.contains(d));
        toggle->setFixedSize(24, 20);
        toggle->setFont(textFont(TextStyle::caption2));
        toggle->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgba(0,0,0,0.15); border-radius: 4px; background: white; }"
                                             "QPushButton:checked { background: #0a84ff; color: white; border-color: #0a84ff; }"));
        QObject::connect(toggle, &QPushButton::toggled, toggle, [s, id, d](bool on) {
            writeSchedule(s, id, [on, d](BatterySchedule& x) {
                if (on) x.days.insert(d);
                else x.days.erase(d);
            });
        });
        days->addWidget(toggle);
    }
    line->addLayout(days);
    line->addStretch();
    auto* remove = new KitButton(QStringLiteral("Remove"), ButtonStyle::borderless);
    remove->setObjectName(QStringLiteral("removeSchedule"));
    remove->setSymbol(QStringLiteral("minus.circle"));
    remove->setIconOnly(true);
    QObject::connect(remove, &QPushButton::clicked, remove, [s, id] {
        BatteryCareSettings next = s->settings();
        std::erase_if(next.schedules, [&id](const BatterySchedule& x) { return x.id == id; });
        s->setSettings(next);
    });
    line->addWidget(remove);
    return row;
}

KitButton* allowButton(BatteryCareStore* s, ChargeOrigin origin, ChargeActions actions) {
    auto* button = new KitButton(QStringLiteral("Allow\u2026"), ButtonStyle::standard);
    button->setSmall(true);
    button->setEnabled(s->helperState() == State::installed);
    QPointer<BatteryCareStore> weak(s);
    QObject::connect(button, &QPushButton::clicked, button, [weak, origin, actions] {
        if (weak) weak->setAutomationPermission(origin, actions, true, true, {});
    });
    return button;
}

// A stepper and a small switch side by side, the control of an alert row.
QWidget* alertControl(QSpinBox* stepperBox, const Binding<bool>& isOn, const QString& name) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(stepperBox);
    auto* toggle = new ToggleSwitch(ToggleSwitch::Size::small);
    toggle->setAccessibleName(name);
    toggle->bind(isOn);
    line->addWidget(toggle);
    return box;
}

} // namespace

ChargeActions scheduleChargeActions(const std::vector<BatterySchedule>& schedules) {
    ChargeActions out;
    for (const BatterySchedule& s : schedules) out.insert(BatterySchedule::chargeAction(s.action));
    return out;
}

bool schedulesNeedApproval(const BatteryCareStore& store) {
    if (store.settings().schedules.empty()) return false;
    return !reportedPolicy(store).allows(ChargeOrigin::schedule, scheduleChargeActions(store.settings().schedules));
}

bool tripsNeedApproval(const BatteryCareStore& store) {
    return store.settings().smartTopUp && !reportedPolicy(store).allows(ChargeOrigin::smartTopUp, {ChargeAction::topUp});
}

QString deviceDetail(const MobileBattery& d) {
    QStringList parts;
    if (d.health) parts << QStringLiteral("Health %1%").arg(qint64(std::round(*d.health * 100.0)));
    if (d.cycles) parts << QStringLiteral("%1 cycles").arg(*d.cycles);
    if (!d.percent) parts << QStringLiteral("Tap Trust on the device to read its battery");
    if (d.overWiFi) parts << QStringLiteral("Wi-Fi");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString deviceSymbol(const MobileBattery& d) {
    return d.model.startsWith(QLatin1String("iPad")) ? QStringLiteral("ipad") : QStringLiteral("iphone");
}

QString menuBarShowsLabel(MenuBarShows shows) {
    switch (shows) {
    case MenuBarShows::nothing: return QStringLiteral("Just the Vantrel icon");
    case MenuBarShows::percent: return QStringLiteral("Battery percentage");
    case MenuBarShows::percentAndState: return QStringLiteral("Percentage and charging state");
    }
    return {};
}

bool showsDevicesBlock(const BatteryCareStore& store) { return !store.devices().empty() || store.devicesAvailable(); }

QWidget* makeScheduleBlock(BatteryCareStore& store, const BatteryPartsServices& services) {
    BatteryCareStore* s = &store;
    const QStringList dayNames = services.dayNames.size() == 7 ? services.dayNames : narrowDayNames();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("scheduleBlock"));
    rebuildOn(
        s, holder,
        [s] {
            QString key = QString::number(int(s->helperState())) + QString::number(schedulesNeedApproval(*s)) +
                          QString::number(tripsNeedApproval(*s)) + QString::number(s->settings().smartTopUp) +
                          QString::number(s->settings().smartTopUpHours);
            // Times, limits and days stay in their own controls; only the shape rebuilds.
            for (const BatterySchedule& x : s->settings().schedules) key += x.id.toString() + QString::number(int(x.action));
            return key;
        },
        [s, dayNames]() -> QWidget* {
            auto* block = new SettingsBlock(QStringLiteral("Schedule"));
            const BatteryCareSettings& settings = s->settings();
            for (const BatterySchedule& x : settings.schedules) {
                block->addRow(scheduleRow(s, x, dayNames));
                block->addRow(divider(14));
            }
            auto* add = new QWidget;
            auto* addLine = new QHBoxLayout(add);
            addLine->setContentsMargins(14, 10, 14, 10);
            addLine->addWidget(new TextLabel(settings.schedules.empty()
                                                 ? QStringLiteral("For example, top up to 100% on weekday mornings before your commute.")
                                                 : QString(),
                                             TextStyle::caption, Tone::secondary));
            addLine->addStretch();
            auto* addButton = new KitButton(QStringLiteral("Add Schedule"), ButtonStyle::standard);
            addButton->setSmall(true);
            QObject::connect(addButton, &QPushButton::clicked, addButton, [s] {
                BatteryCareSettings next = s->settings();
                next.schedules.push_back(BatterySchedule{});
                s->setSettings(next);
            });
            addLine->addWidget(addButton);
            block->addRow(add);
            if (schedulesNeedApproval(*s)) {
                block->addRow(divider(14));
                block->addRow(new SettingsRow(QStringLiteral("Schedules need an administrator's approval"),
                                              QStringLiteral("Until then, they don't change charging."), true, std::nullopt,
                                              allowButton(s, ChargeOrigin::schedule, scheduleChargeActions(settings.schedules))));
            }
            block->addRow(divider(14));
            QPointer<BatteryCareStore> weak(s);
            block->addRow(new SettingsToggleRow(
                QStringLiteral("Full battery for trips"),
                QStringLiteral("Top up %1 hours before a trip in your calendar.").arg(settings.smartTopUpHours),
                Binding<bool>{[weak] { return weak && weak->settings().smartTopUp; },
                              [weak](bool on) {
                                  if (!weak) return;
                                  auto setTrips = [weak](bool value) {
                                      if (!weak) return;
                                      BatteryCareSettings next = weak->settings();
                                      next.smartTopUp = value;
                                      weak->setSettings(next);
                                  };
                                  // Trips are found in the calendar: ask for it first; a refusal leaves the switch off.
                                  if (on && !weak->calendar().hasFullAccess()) {
                                      weak->calendar().requestAccess([setTrips](bool granted, std::optional<QString>) {
                                          if (granted) setTrips(true);
                                      });
                                      return;
                                  }
                                  setTrips(on);
                              },
                              s},
                QStringLiteral("A calendar event whose title has one of the words to look for, such as flight, train or trip.")));
            if (settings.smartTopUp && tripsNeedApproval(*s))
                block->addRow(new SettingsRow(QStringLiteral("Needs an administrator's approval"),
                                              QStringLiteral("Until then, trips don't top up the battery."), true, std::nullopt,
                                              allowButton(s, ChargeOrigin::smartTopUp, {ChargeAction::topUp})));
            if (settings.smartTopUp) {
                auto* words = new QLineEdit(settings.tripWords);
                words->setObjectName(QStringLiteral("tripWords"));
                words->setPlaceholderText(QStringLiteral("Words"));
                words->setFixedWidth(220);
                QObject::connect(words, &QLineEdit::textEdited, words, [weak](const QString& text) {
                    if (!weak) return;
                    BatteryCareSettings next = weak->settings();
                    next.tripWords = text;
                    weak->setSettings(next);
                });
                block->addRow(new SettingsRow(QStringLiteral("Words to look for"), std::nullopt, false, std::nullopt, words));
                auto* hours = stepper(int(settings.smartTopUpHours), 1, 12, 1, QStringLiteral(" hours"), [weak](int v) {
                    if (!weak) return;
                    BatteryCareSettings next = weak->settings();
                    next.smartTopUpHours = v;
                    weak->setSettings(next);
                });
                hours->setObjectName(QStringLiteral("tripHours"));
                block->addRow(new SettingsRow(QStringLiteral("How early"), std::nullopt, false, std::nullopt, hours));
            }
            return block;
        });
    return holder;
}

QWidget* makeBatteryAlertsBlock(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("alertsBlock"));
    rebuildOn(
        s, holder, [s]() -> QString { return QString::number(s->helperState() == State::installed) + QString::number(s->settings().calibrationDays); },
        [s]() -> QWidget* {
            auto* block = new SettingsBlock(QStringLiteral("Alerts"));
            const BatteryCareSettings& c = s->settings();
            auto write = [s](std::function<void(BatteryCareSettings&, int)> field) {
                return [s, field](int v) {
                    BatteryCareSettings next = s->settings();
                    field(next, v);
                    s->setSettings(next);
                };
            };
            auto* low = stepper(int(c.alertLowPercent), 5, 50, 5, QStringLiteral("%"),
                                write([](BatteryCareSettings& x, int v) { x.alertLowPercent = v; }));
            low->setObjectName(QStringLiteral("alertLowPercent"));
            block->addRow(new SettingsRow(QStringLiteral("Battery low"), std::nullopt, false, std::nullopt,
                                          alertControl(low, settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.alertLow; }),
                                                       QStringLiteral("Battery low"))));
            auto* minutes = stepper(int(c.alertMinutesLeft), 5, 60, 5, QStringLiteral(" min"),
                                    write([](BatteryCareSettings& x, int v) { x.alertMinutesLeft = v; }));
            minutes->setObjectName(QStringLiteral("alertMinutesLeft"));
            block->addRow(new SettingsRow(QStringLiteral("Time running out"), std::nullopt, false, std::nullopt,
                                          alertControl(minutes,
                                                       settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.alertMinutes; }),
                                                       QStringLiteral("Time running out"))));
            auto* hot = stepper(int(std::clamp(std::trunc(c.alertHotTemperature), 35.0, 50.0)), 35, 50, 1, QStringLiteral("\u00B0"),
                                write([](BatteryCareSettings& x, int v) { x.alertHotTemperature = v; }));
            hot->setObjectName(QStringLiteral("alertHotTemperature"));
            block->addRow(new SettingsRow(QStringLiteral("Battery hot"), std::nullopt, false, std::nullopt,
                                          alertControl(hot, settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.alertHot; }),
                                                       QStringLiteral("Battery hot"))));
            block->addRow(new SettingsToggleRow(QStringLiteral("Charger too weak"), QStringLiteral("When the battery drains while plugged in."),
                                                settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.alertWeakCharger; })));
            block->addRow(new SettingsToggleRow(QStringLiteral("Health below 80%"), QStringLiteral("Where macOS suggests a battery service."),
                                                settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.alertHealth; })));
            if (s->helperState() == State::installed)
                block->addRow(new SettingsToggleRow(
                    QStringLiteral("Time to calibrate"), QStringLiteral("Every %1 days while the limit is on.").arg(c.calibrationDays),
                    settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.alertCalibration; })));
            return block;
        });
    return holder;
}

QWidget* makeBatteryMenuBarBlock(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto* block = new SettingsBlock(QStringLiteral("Menu Bar"));
    block->setObjectName(QStringLiteral("menuBarBlock"));
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("menuBarShows"));
    picker->setAccessibleName(QStringLiteral("Next to Vantrel's icon"));
    for (MenuBarShows m : {MenuBarShows::nothing, MenuBarShows::percent, MenuBarShows::percentAndState})
        picker->addItem(menuBarShowsLabel(m));
    picker->setCurrentIndex(int(s->settings().menuBarShows));
    QObject::connect(picker, &QComboBox::currentIndexChanged, picker, [s](int index) {
        if (index < 0) return;
        BatteryCareSettings next = s->settings();
        next.menuBarShows = MenuBarShows(index);
        s->setSettings(next);
    });
    onChanged(s, picker, [s, picker] {
        if (picker->currentIndex() != int(s->settings().menuBarShows)) picker->setCurrentIndex(int(s->settings().menuBarShows));
    });
    block->addRow(new SettingsRow(QStringLiteral("Next to Vantrel's icon"), QStringLiteral("The menu always has a Battery section."),
                                  false, QStringLiteral("With the limit, Top Up and what's using power."), picker));
    return block;
}

QWidget* makeDevicesBlock(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("devicesBlock"));
    rebuildOn(
        s, holder,
        [s] {
            QStringList key{QString::number(s->devices().size())};
            for (const MobileBattery& d : s->devices())
                key << d.id << d.name << deviceDetail(d) << QString::number(d.percent.value_or(-1)) << QString::number(d.isCharging);
            return key.join(QLatin1Char('|'));
        },
        [s]() -> QWidget* {
            auto* block = new SettingsBlock(QStringLiteral("iPhone and iPad"));
            if (s->devices().empty()) {
                auto* hint = caption(QStringLiteral("Connect an iPhone or iPad with a cable to see its battery health."));
                hint->setContentsMargins(14, 12, 14, 12);
                block->addRow(hint);
            }
            for (const MobileBattery& d : s->devices()) {
                auto* row = new QWidget;
                row->setObjectName(QStringLiteral("deviceRow"));
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(14, 8, 14, 8);
                line->setSpacing(10);
                auto* icon = new SymbolView(deviceSymbol(d), 20);
                icon->setObjectName(deviceSymbol(d));
                icon->setFixedWidth(28);
                line->addWidget(icon);
                auto* column = new QVBoxLayout;
                column->setSpacing(1);
                column->addWidget(new TextLabel(d.name, TextStyle::body));
                column->addWidget(new TextLabel(deviceDetail(d), TextStyle::caption, Tone::secondary));
                line->addLayout(column);
                line->addStretch();
                if (d.percent) {
                    QString text = QString::number(*d.percent) + QLatin1Char('%');
                    if (d.isCharging) text += QStringLiteral(" \u26A1");
                    line->addWidget(new TextLabel(text, TextStyle::body));
                }
                block->addRow(row);
            }
            return block;
        });
    return holder;
}

void addBatteryPageParts(BatteryCareStore& store, QVBoxLayout* useTab, QVBoxLayout* settingsTab, const BatteryPartsServices& services) {
    BatteryCareStore* s = &store;
    if (useTab) {
        useTab->addWidget(makeEnergyCard(store));
        useTab->addWidget(makeAgentsCard(store));
        useTab->addWidget(makeDevToolsCard(store));
        auto* devices = makeDevicesBlock(store);
        useTab->addWidget(devices);
        devices->setVisible(showsDevicesBlock(store));
        onChanged(s, devices, [s, devices] { devices->setVisible(showsDevicesBlock(*s)); });
    }
    if (settingsTab) {
        settingsTab->insertWidget(0, makeScheduleBlock(store, services));
        settingsTab->insertWidget(1, makeUnattendedChangesBlock(store));
        settingsTab->addWidget(makeBatteryAlertsBlock(store));
        settingsTab->addWidget(makeBatteryMenuBarBlock(store));
        settingsTab->addWidget(makeBatteryAutomationCard(store, services));
    }
}

} // namespace vantrel
