#include "tools/audio_switcher/page/setups_section.h"

#include "tools/audio_switcher/controls/device_row.h"
#include "tools/audio_switcher/page/audio_page_blocks.h"
#include "tools/audio_switcher/sheets/setup_editor.h"
#include "tools/audio_switcher/sheets/sheet_form.h"

#include "platform/alerts/alerts.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

std::vector<SetupCardLine> setupCardLines(const AudioSwitcherStore& store, const AudioPreset& setup) {
    std::vector<SetupCardLine> lines;
    if (setup.output) lines.push_back({QStringLiteral("speaker.wave.2"), QStringLiteral("Output: ") + store.displayName(*setup.output)});
    if (setup.input) lines.push_back({QStringLiteral("mic"), QStringLiteral("Microphone: ") + store.displayName(*setup.input)});
    if (setup.effects.kind == EffectsChoice::Kind::followOutput && setup.output)
        lines.push_back({QStringLiteral("bell"), QStringLiteral("Sound effects follow the output")});
    else if (setup.effects.kind == EffectsChoice::Kind::device && setup.effects.device)
        lines.push_back({QStringLiteral("bell"), QStringLiteral("Sound Effects: ") + store.displayName(*setup.effects.device)});
    if (setup.apps) {
        const auto n = setup.apps->size();
        lines.push_back({QStringLiteral("slider.horizontal.3"), n == 0   ? QStringLiteral("Every app at 100%")
                                                                 : n == 1 ? QStringLiteral("1 app's sound")
                                                                          : QString::number(n) + QStringLiteral(" apps' sound")});
    } else if (lines.empty()) {
        lines.push_back({QStringLiteral("circle.dashed"), QStringLiteral("Changes nothing yet")});
    }
    if (setup.shortcut) lines.push_back({QStringLiteral("keyboard"), QStringLiteral("Shortcut: ") + setup.shortcut->displayString()});
    if (setup.appliesWhenConnected)
        lines.push_back({QStringLiteral("cable.connector"),
                         QStringLiteral("When ") + store.displayName(*setup.appliesWhenConnected) + QStringLiteral(" connects")});
    if (setup.appliesWhenAppOpens)
        lines.push_back({QStringLiteral("app.badge"), QStringLiteral("When ") +
                                                          setup.appliesWhenAppOpensName.value_or(*setup.appliesWhenAppOpens) +
                                                          QStringLiteral(" opens")});
    return lines;
}

std::vector<QString> setupCardProblems(const AudioSwitcherStore& store, const AudioPreset& setup) {
    std::vector<QString> problems;
    if (store.snapshot().isLoaded) {
        const auto plan = setup.plan(store.snapshot());
        if (!plan.problems.empty()) problems.push_back(plan.problemText());
    }
    const auto& shortcuts = store.shortcutProblems();
    const QString key = QStringLiteral("preset:") + setup.id.toString(QUuid::WithoutBraces).toUpper();
    if (const auto it = shortcuts.find(key); it != shortcuts.end()) problems.push_back(it->second);
    return problems;
}

namespace {
QWidget* labelRow(const QString& symbol, const QString& text, bool problem) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* s = new SymbolView(symbol, 13, row);
    auto* t = new TextLabel(text, TextStyle::callout, Tone::secondary, row);
    if (problem) {
        s->setColor(brand::warning());
        t->setColor(brand::warning());
        t->setWraps(true);
    } else {
        s->setTone(Tone::secondary);
        t->setMaximumLines(2);
    }
    h->addWidget(s, 0, Qt::AlignTop);
    h->addWidget(t, 1);
    return row;
}
} // namespace

AudioSetupCard::AudioSetupCard(AudioSwitcherStore& store, const AudioPreset& setup, std::function<void()> edit,
                               std::function<void()> remove, QWidget* parent)
    : QWidget(parent), m_store(&store), m_setup(setup), m_edit(std::move(edit)), m_remove(std::move(remove)) {
    setMinimumHeight(132);
    const auto current = store.currentSetup();
    const bool inUse = current && current->id == setup.id;
    const bool applying = store.runningSetup() == setup.id;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(8);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    auto* name = new TextLabel(setup.name, TextStyle::body, Tone::primary, this);
    name->setTextStyle(TextStyle::body, QFont::DemiBold);
    name->setOneLine(Qt::ElideRight);
    name->setMinimumWidth(std::min(QFontMetrics(name->font()).horizontalAdvance(setup.name) + 4, 180));
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    title->addWidget(name);
    if (inUse) {
        auto* badge = new TextLabel(QStringLiteral("In Use"), TextStyle::caption, Tone::primary, this);
        badge->setObjectName(QStringLiteral("inUse"));
        badge->setTextStyle(TextStyle::caption, QFont::DemiBold);
        badge->setColor(brand::success());
        badge->setContentsMargins(6, 2, 6, 2);
        badge->setAutoFillBackground(false);
        title->addWidget(badge);
    }
    title->addStretch(1);
    auto* options = new QToolButton(this);
    options->setAutoRaise(true);
    options->setFixedSize(24, 24);
    options->setIcon(QIcon(symbolPixmap(QStringLiteral("ellipsis.circle"), 15, toneColor(Tone::secondary, colorScheme(this)), 2.0)));
    options->setToolTip(QStringLiteral("Edit, reorder or delete ") + setup.name);
    options->setAccessibleName(setup.name + QStringLiteral(" options"));
    connect(options, &QToolButton::clicked, this, [this, options] {
        QMenu menu;
        const auto items = menuItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].first == QStringLiteral("-")) {
                menu.addSeparator();
                continue;
            }
            QAction* a = menu.addAction(items[i].first);
            a->setEnabled(items[i].second);
            connect(a, &QAction::triggered, this, [this, i] {
                if (!m_store) return;
                if (i == 0 && m_edit) m_edit();
                else if (i == 1) m_store->moveSetup(m_setup.id, -1);
                else if (i == 2) m_store->moveSetup(m_setup.id, 1);
                else if (i == 4 && m_remove) m_remove();
            });
        }
        menu.exec(options->mapToGlobal(QPoint(0, options->height())));
    });
    title->addWidget(options);
    v->addLayout(title);
    for (const auto& line : setupCardLines(store, setup)) v->addWidget(labelRow(line.symbol, line.text, false));
    for (const auto& problem : setupCardProblems(store, setup))
        v->addWidget(labelRow(QStringLiteral("exclamationmark.triangle.fill"), problem, true));
    v->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_apply = new KitButton(QStringLiteral("Apply"), ButtonStyle::standard, this);
    m_apply->setEnabled(!applying && !inUse && store.settings().isOn);
    QPointer<AudioSwitcherStore> weak(&store);
    connect(m_apply, &QPushButton::clicked, this, [weak, setup] {
        if (weak) weak->applySetup(setup);
    });
    bottom->addWidget(m_apply);
    if (applying) bottom->addWidget(new MiniSpinner(this));
    bottom->addStretch(1);
    v->addLayout(bottom);
}

std::vector<std::pair<QString, bool>> AudioSetupCard::menuItems() const {
    int position = 0;
    const auto& presets = m_store->settings().presets;
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].id == m_setup.id) {
            position = int(i);
            break;
        }
    return {{QStringLiteral("Edit\u2026"), true},
            {QStringLiteral("Move Up"), position > 0},
            {QStringLiteral("Move Down"), position + 1 != int(presets.size())},
            {QStringLiteral("-"), true},
            {QStringLiteral("Delete\u2026"), true}};
}

void AudioSetupCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardSurface{}.paint(p, QRectF(rect()), colorScheme(this));
    if (auto* badge = findChild<QWidget*>(QStringLiteral("inUse"))) {
        QColor fill = brand::success().resolve(colorScheme(this));
        fill.setAlphaF(0.14);
        const QRectF r = QRectF(badge->geometry());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
}

SoundSetupsGroup::SoundSetupsGroup(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    openEditor = [this](const AudioPreset& setup, bool isNew) {
        if (!m_store || m_editor) return;
        m_editor = new AudioSetupEditor(*m_store, setup, isNew, window());
        presentSheet(m_editor);
    };
    connect(&store, &AudioSwitcherStore::changed, this, &SoundSetupsGroup::rebuild);
    rebuild();
}

AudioSetupEditor* SoundSetupsGroup::editor() const { return m_editor.data(); }

void SoundSetupsGroup::newSetup() {
    if (!m_store) return;
    AudioPreset setup; // a new id, every route unchanged, nothing else
    setup.name = m_store->uniqueSetupName(QStringLiteral("Setup"));
    if (openEditor) openEditor(setup, true);
}

void SoundSetupsGroup::saveCurrentSetup() {
    if (!m_store || !m_store->snapshot().isLoaded) return;
    const auto setup = m_store->setupFromCurrentDevices(m_store->uniqueSetupName(QStringLiteral("My Setup")));
    if (openEditor) openEditor(setup, true);
}

void SoundSetupsGroup::askToDelete(const AudioPreset& setup) {
    bool yes = false;
    const QString title = QStringLiteral("Delete ") + setup.name + QStringLiteral("?");
    const QString message = QStringLiteral("Its shortcut stops working. Your devices aren't changed.");
    if (confirmDelete) {
        yes = confirmDelete(setup);
    } else if (m_alerts) {
        AlertRequest request;
        request.style = AlertStyle::warning;
        request.messageText = title;
        request.informativeText = message;
        request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
        yes = m_alerts->runModal(request) == 0;
    } else {
        QMessageBox box;
        box.setText(title);
        box.setInformativeText(message);
        QPushButton* del = box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        yes = box.clickedButton() == del;
    }
    if (yes && m_store) m_store->deleteSetup(setup.id);
}

std::vector<AudioSetupCard*> SoundSetupsGroup::cards() const {
    const auto found = findChildren<AudioSetupCard*>();
    std::vector<AudioSetupCard*> out;
    for (auto* c : found)
        if (c->parent()) out.push_back(c);
    return out;
}

void SoundSetupsGroup::rebuild() {
    if (!m_store) return;
    const auto& settings = m_store->settings();
    QByteArray state = settings.encode() + (m_store->snapshot().isLoaded ? "l" : "-");
    if (const auto c = m_store->currentSetup()) state += c->id.toByteArray();
    if (const auto r = m_store->runningSetup()) state += r->toByteArray();
    for (const auto& d : m_store->snapshot().devices) state += d.uid.toUtf8();
    for (const auto& [k, v] : m_store->shortcutProblems()) state += (k + v).toUtf8();
    if (state == m_shown) return;
    m_shown = state;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) {
                    w->hide();
                    w->setParent(nullptr);
                    w->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
    auto buttons = [this](QBoxLayout* into) {
        auto* add = new KitButton(QStringLiteral("New Setup\u2026"), ButtonStyle::standard);
        connect(add, &QPushButton::clicked, this, &SoundSetupsGroup::newSetup);
        auto* save = new KitButton(QStringLiteral("Save Current Setup\u2026"), ButtonStyle::standard);
        save->setObjectName(QStringLiteral("saveCurrentSetup"));
        save->setToolTip(QStringLiteral("Starts from the output, microphone and sound effects in use now"));
        save->setEnabled(m_store->snapshot().isLoaded);
        connect(save, &QPushButton::clicked, this, &SoundSetupsGroup::saveCurrentSetup);
        into->addWidget(add);
        into->addWidget(save);
    };
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Sound Setups"), TextStyle::title3, Tone::primary);
    title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title);
    header->addStretch(1);
    header->addSpacing(8);
    if (!settings.presets.empty()) buttons(header);
    m_layout->addLayout(header);
    if (settings.presets.empty()) {
        auto* empty = new AudioCard;
        empty->setObjectName(QStringLiteral("setupsEmpty"));
        auto* v = empty->rows();
        v->setContentsMargins(14, 14, 14, 14);
        v->setSpacing(10);
        auto* head = new TextLabel(QStringLiteral("No setups yet."), TextStyle::body, Tone::primary);
        head->setTextStyle(TextStyle::body, QFont::DemiBold);
        v->addWidget(head);
        auto* text = new TextLabel(
            QStringLiteral("A setup switches several audio settings together: the output, the microphone, sound effects and, if you "
                           "like, each app's sound. Apply it with a click, a shortcut, or when a device connects or an app opens."),
            TextStyle::callout, Tone::secondary);
        text->setWraps(true);
        v->addWidget(text);
        auto* row = new QHBoxLayout;
        buttons(row);
        row->addStretch(1);
        v->addLayout(row);
        m_layout->addWidget(empty);
        return;
    }
    auto* gridHost = new QWidget;
    auto* grid = new AdaptiveGridLayout(260, 12, 12, gridHost);
    for (const auto& setup : settings.presets) {
        const AudioPreset copy = setup;
        grid->addWidget(new AudioSetupCard(*m_store, setup,
                                           [this, copy] {
                                               if (openEditor && m_store) {
                                                   bool stored = false;
                                                   for (const auto& p : m_store->settings().presets) stored = stored || p.id == copy.id;
                                                   openEditor(copy, !stored);
                                               }
                                           },
                                           [this, copy] { askToDelete(copy); }));
    }
    m_layout->addWidget(gridHost);
}

} // namespace vantrel
