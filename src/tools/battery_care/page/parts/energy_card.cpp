// "What's Using the Battery": app and system groups with their share of the
// battery, the minutes quitting one gives back, and pause, watch and quit.

#include "tools/battery_care/page/parts/battery_page_parts.h"
#include "tools/battery_care/page/parts/parts_support.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "platform/alerts/alerts.h"

#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrel {

namespace {

using namespace parts;

QString folded(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out.toCaseFolded();
}

std::vector<EnergyGroup> listed(const BatteryCareStore& store) {
    std::vector<EnergyGroup> out;
    for (const EnergyGroup& g : store.groups())
        if (g.kind == EnergyGroup::Kind::app || g.kind == EnergyGroup::Kind::system) out.push_back(g);
    return out;
}

struct EnergyViewState {
    QString query;
    bool showsAll = false;
};

// What decides a row's widgets and the group its buttons act on; rates and minutes are written in place.
QString energyRowShape(BatteryCareStore* s, const EnergyGroup& g) {
    QStringList shape{g.name, QString::number(int(g.kind)), g.appPath.value_or(QString()), QString::number(s->paused().contains(g.id)),
                      QString::number(s->settings().favourites.contains(g.name)), QString::number(s->canPause(g))};
    for (std::int32_t pid : g.pids) shape << QString::number(pid);
    shape << QStringLiteral(";");
    for (std::int32_t pid : g.rootPIDs) shape << QString::number(pid);
    return shape.join(QLatin1Char('|'));
}

// The rate, its warning colour and the minutes a quit would give back.
void updateEnergyRow(BatteryCareStore* s, QWidget* row, const EnergyGroup& g) {
    bool high = false;
    if (auto* rate = row->findChild<TextLabel*>(QStringLiteral("energyRate"))) {
        rate->setText(energyRateText(s->state(), g.watts, &high));
        if (high) rate->setColor(brand::warning());
        else rate->setTone(Tone::primary);
    }
    auto* column = row->findChild<QVBoxLayout*>(QStringLiteral("energyColumn"));
    auto* label = row->findChild<TextLabel*>(QStringLiteral("energyGain"));
    const auto gain = s->minutesGained(g);
    if (!gain) {
        if (label) {
            if (column) column->removeWidget(label);
            delete label;
        }
        return;
    }
    const QString text = QStringLiteral("Quit it to gain about %1 min").arg(*gain);
    if (label) {
        label->setText(text);
        return;
    }
    label = new TextLabel(text, TextStyle::caption, Tone::secondary);
    label->setObjectName(QStringLiteral("energyGain"));
    if (column) column->addWidget(label);
}

QWidget* energyRow(BatteryCareStore* s, const EnergyGroup& g) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("energyRow"));
    row->setAccessibleName(g.name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(10);
    if (g.kind == EnergyGroup::Kind::app && g.appPath) {
        auto* icon = new QLabel;
        icon->setFixedSize(24, 24);
        icon->setPixmap(QFileIconProvider().icon(QFileInfo(*g.appPath)).pixmap(24, 24));
        line->addWidget(icon);
    } else {
        auto* symbol = new SymbolView(QStringLiteral("apple.logo"), 20);
        symbol->setTone(Tone::secondary);
        symbol->setFixedSize(24, 24);
        line->addWidget(symbol);
    }
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("energyColumn"));
    column->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(4);
    nameLine->addWidget(new TextLabel(g.name, TextStyle::body));
    if (s->settings().favourites.contains(g.name)) {
        auto* star = new SymbolView(QStringLiteral("star.fill"), 10);
        star->setColor(brand::systemYellow());
        star->setObjectName(QStringLiteral("watchedStar"));
        nameLine->addWidget(star);
    }
    if (s->paused().contains(g.id)) {
        auto* paused = new TextLabel(QStringLiteral("Paused"), TextStyle::caption2);
        paused->setColor(brand::warning());
        nameLine->addWidget(paused);
    }
    nameLine->addStretch();
    column->addLayout(nameLine);
    line->addLayout(column, 1);
    auto* rate = new TextLabel(QString(), TextStyle::callout);
    rate->setObjectName(QStringLiteral("energyRate"));
    rate->setFixedWidth(80);
    rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(rate);
    updateEnergyRow(s, row, g);
    if (g.kind == EnergyGroup::Kind::system) {
        auto* mac = new TextLabel(QStringLiteral("macOS"), TextStyle::caption, Tone::secondary);
        mac->setFixedWidth(110);
        mac->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(mac);
        return row;
    }
    QPointer<BatteryCareStore> weak(s);
    if (s->canPause(g)) {
        auto* pause = new KitButton(QStringLiteral("Pause"), ButtonStyle::standard);
        pause->setSmall(true);
        pause->setToolTip(QStringLiteral("Pausing freezes it in place; it carries on exactly where it was when resumed."));
        auto* menu = new QMenu(pause);
        const bool watched = s->settings().favourites.contains(g.name);
        QObject::connect(menu->addAction(watched ? QStringLiteral("Stop Watching") : QStringLiteral("Keep an Eye On It")),
                         &QAction::triggered, pause, [weak, g] { if (weak) weak->toggleWatching(g); });
        menu->addSeparator();
        if (s->paused().contains(g.id)) {
            QObject::connect(menu->addAction(QStringLiteral("Resume")), &QAction::triggered, pause,
                             [weak, id = g.id] { if (weak) weak->resume(id); });
        } else {
            QObject::connect(menu->addAction(QStringLiteral("Pause for 1 Minute")), &QAction::triggered, pause,
                             [weak, g] { if (weak) weak->pause(g, 1, false); });
            QObject::connect(menu->addAction(QStringLiteral("Pause for 5 Minutes")), &QAction::triggered, pause,
                             [weak, g] { if (weak) weak->pause(g, 5, false); });
            QObject::connect(menu->addAction(QStringLiteral("Pause Until I Resume")), &QAction::triggered, pause,
                             [weak, g] { if (weak) weak->pause(g, 0, true); });
        }
        pause->setMenu(menu);
        line->addWidget(pause);
    }
    auto* quit = new KitButton(QStringLiteral("Quit"), ButtonStyle::standard);
    quit->setSmall(true);
    QObject::connect(quit, &QPushButton::clicked, quit, [weak, g] {
        if (!weak) return;
        AlertRequest request;
        request.messageText = QStringLiteral("Quit ") + g.name + QLatin1Char('?');
        request.informativeText = QStringLiteral("It's asked to quit, the same as choosing Quit in its menu. Unsaved work prompts as usual.");
        request.buttons = {QStringLiteral("Quit ") + g.name, QStringLiteral("Cancel")};
        if (weak->ask(request) != 0 || !weak) return;
        weak->quitGroup(g);
        weak->resampleAfterQuit();
    });
    line->addWidget(quit);
    return row;
}

} // namespace

bool nameMatches(const QString& name, const QString& query) { return folded(name).contains(folded(query)); }

std::optional<double> batteryWattHours(const std::optional<BatteryState>& state) {
    if (!state) return std::nullopt;
    const double wh = state->maxCapacity * std::max(state->voltage, 10.0) / 1000.0;
    if (!(wh > 0)) return std::nullopt;
    return wh;
}

QString energyRateText(const std::optional<BatteryState>& state, double watts, bool* high) {
    const auto wh = batteryWattHours(state);
    const double rate = wh ? watts / *wh * 100.0 : 0.0;
    if (high) *high = rate >= 5.0;
    if (rate < 0.1) return QStringLiteral("Idle");
    return QString::asprintf("%.1f%%/hr", rate);
}

int listedEnergyGroupCount(const BatteryCareStore& store) { return int(listed(store).size()); }

std::vector<EnergyGroup> visibleEnergyGroups(const BatteryCareStore& store, const QString& query, bool showsAll) {
    std::vector<EnergyGroup> out;
    for (EnergyGroup& g : listed(store))
        if (query.isEmpty() || nameMatches(g.name, query)) out.push_back(std::move(g));
    const QStringList& favourites = store.settings().favourites;
    std::stable_sort(out.begin(), out.end(), [&favourites](const EnergyGroup& a, const EnergyGroup& b) {
        const bool fa = favourites.contains(a.name), fb = favourites.contains(b.name);
        if (fa != fb) return fa;
        return a.watts > b.watts;
    });
    if (!showsAll && query.isEmpty() && out.size() > 8) out.resize(8);
    return out;
}

QWidget* makeEnergyCard(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto state = std::make_shared<EnergyViewState>();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("energyCard"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* searchRow = new QHBoxLayout;
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("energySearch"));
    search->setPlaceholderText(QStringLiteral("Search apps"));
    search->setMaximumWidth(260);
    search->setClearButtonEnabled(true);
    searchRow->addWidget(search);
    searchRow->addStretch();
    layout->addLayout(searchRow);
    // Cmd-F on the Mac: the standard Find keys here.
    auto* find = new QShortcut(QKeySequence::Find, body);
    QObject::connect(find, &QShortcut::activated, search, [search] { search->setFocus(Qt::ShortcutFocusReason); });

    auto* list = new QWidget;
    layout->addWidget(list);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    // Rebuilt when the query, "show all" or the count behind its button changes, or between empty and not;
    // otherwise the rows follow the groups by id and take their rates and minutes in place.
    auto last = std::make_shared<QString>(QStringLiteral("\x01"));
    auto rows = std::make_shared<std::optional<RowList>>();
    auto refresh = std::make_shared<std::function<void(bool)>>();
    *refresh = [s, state, listLayout, last, rows, refresh](bool force) {
        const auto shown = visibleEnergyGroups(*s, state->query, state->showsAll);
        const int all = listedEnergyGroupCount(*s);
        const QString joined = QStringList{state->query, QString::number(state->showsAll), QString::number(all),
                                           QString::number(shown.empty())}
                                   .join(QLatin1Char('|'));
        if (force || joined != *last || (!shown.empty() && !rows->has_value())) {
            *last = joined;
            rows->reset();
            while (QLayoutItem* item = listLayout->takeAt(0)) {
                if (QWidget* old = item->widget()) {
                    old->hide();
                    old->deleteLater();
                }
                delete item;
            }
            if (shown.empty()) {
                listLayout->addWidget(new TextLabel(state->query.isEmpty() ? QStringLiteral("Measuring\u2026")
                                                                           : QStringLiteral("No app matches \u201C") + state->query +
                                                                                 QStringLiteral("\u201D."),
                                                    TextStyle::body, Tone::secondary));
                return;
            }
            QWidget* panel = rowsPanel({});
            listLayout->addWidget(panel);
            rows->emplace(panel);
            if (state->query.isEmpty() && all >= 9) {
                auto* more = new KitButton(state->showsAll ? QStringLiteral("Show Fewer") : QStringLiteral("Show All %1").arg(all),
                                           ButtonStyle::link);
                more->setObjectName(QStringLiteral("showAll"));
                std::weak_ptr<std::function<void(bool)>> again = refresh;
                QObject::connect(more, &QPushButton::clicked, listLayout, [state, again] {
                    state->showsAll = !state->showsAll;
                    if (auto r = again.lock()) (*r)(true);
                });
                listLayout->addWidget(more, 0, Qt::AlignLeft);
            }
        }
        if (!rows->has_value()) return;
        std::vector<KeptRow> kept;
        for (const EnergyGroup& g : shown)
            kept.push_back(KeptRow{g.id, energyRowShape(s, g), [s, g] { return energyRow(s, g); },
                                   [s, g](QWidget* row) { updateEnergyRow(s, row, g); }});
        (*rows)->show(kept);
    };
    (*refresh)(true);
    QObject::connect(search, &QLineEdit::textChanged, list, [state, refresh](const QString& text) {
        state->query = text;
        (*refresh)(true);
    });
    onChanged(s, list, [refresh] { (*refresh)(false); });

    auto subtitleText = [s] {
        return s->state() && s->state()->isPluggedIn
                   ? QStringLiteral("Shown as battery per hour if you unplugged now. Each app includes its helper processes.")
                   : QStringLiteral("Each app includes its helper processes. Quitting one shows how much time you'd gain.");
    };
    QWidget* card = careCard(QStringLiteral("What's Using the Battery"), subtitleText(), std::nullopt, body);
    if (auto* label = card->findChild<QLabel*>(QStringLiteral("careCardSubtitle")))
        onChanged(s, label, [label, subtitleText] { label->setText(subtitleText()); });
    return card;
}

} // namespace vantrel
