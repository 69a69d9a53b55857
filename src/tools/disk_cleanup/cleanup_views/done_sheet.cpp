#include "tools/disk_cleanup/cleanup_views/done_sheet.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/cleanup_views/basket_views.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_view_store.h"
#include "tools/disk_cleanup/history/history_store.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <sys/stat.h>

namespace vantrel {

namespace {

std::int64_t itemsBytes(const HistoryEntry& e) {
    std::int64_t sum = 0;
    for (const TrashedItem& item : e.items) sum += item.bytes;
    return sum;
}

bool existsAt(const QUrl& url) {
    struct stat st;
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &st) == 0;
}

QWidget* chip(const HistoryEntry::GroupTotal& group) {
    auto* c = new RoundedSurface(11);
    c->setFill(FillLevel::quaternary);
    auto* h = new QHBoxLayout(c);
    h->setContentsMargins(10, 3, 10, 3);
    h->setSpacing(5);
    h->addWidget(new TextLabel(group.name, TextStyle::callout, Tone::secondary));
    auto* size = new TextLabel(formatFileBytes(group.bytes), TextStyle::callout);
    size->setTextStyle(TextStyle::callout, QFont::DemiBold);
    h->addWidget(size);
    return c;
}

} // namespace

ConfirmAction systemConfirm() {
    return [](QWidget* parent, const QString& title, const QString& message, const QString& button) {
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Cancel, parent);
        box.setInformativeText(message);
        QPushButton* go = box.addButton(button, QMessageBox::DestructiveRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == go;
    };
}

FailureRow::FailureRow(const TrashFailure& failure, const QString& home, std::function<void(const QUrl&)> reveal, QWidget* parent)
    : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* name = new TextLabel(failure.url.fileName());
    name->setTextStyle(TextStyle::body, QFont::Medium);
    name->setOneLine(Qt::ElideMiddle);
    auto* folder = new TextLabel(abbreviatedFolder(failure.url, home), TextStyle::caption, Tone::secondary);
    folder->setOneLine(Qt::ElideMiddle);
    auto* message = new TextLabel(failure.message, TextStyle::caption, Tone::secondary);
    message->setWraps(true);
    column->addWidget(name);
    column->addWidget(folder);
    column->addWidget(message);
    h->addLayout(column, 1);
    // Where it is now: in the Trash for a restore that failed, else where it was.
    const QUrl place = failure.location.value_or(failure.url);
    if (existsAt(place)) {
        auto* show = new KitButton(QStringLiteral("Show in Finder"), ButtonStyle::borderless);
        show->setSymbol(QStringLiteral("magnifyingglass"));
        show->setIconOnly(true);
        show->setToolTip(QStringLiteral("Show in Finder"));
        connect(show, &QAbstractButton::clicked, this, [reveal, place] { reveal(place); });
        h->addWidget(show, 0, Qt::AlignTop);
    }
}

QString FailureList::title(std::size_t count, const QString& verb) { return itemCount(count) + QLatin1Char(' ') + verb; }

FailureList::FailureList(const QString& verb, const std::vector<TrashFailure>& failures, const QString& home,
                         std::function<void(const QUrl&)> reveal, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.failureList"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14);
    symbol->setColor(brand::danger());
    head->addWidget(symbol);
    auto* title = new TextLabel(FailureList::title(failures.size(), verb));
    title->setTextStyle(TextStyle::body, QFont::DemiBold);
    title->setColor(brand::danger());
    head->addWidget(title, 1);
    v->addLayout(head);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(2);
    for (const TrashFailure& f : failures) rv->addWidget(new FailureRow(f, home, reveal));
    rv->addStretch(1);
    scroll->setWidget(rows);
    rows->adjustSize();
    scroll->setFixedHeight(std::min(180, rows->sizeHint().height()));
    v->addWidget(scroll);
}

void FailureList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = brand::danger().resolve(colorScheme(this));
    tint.setAlphaF(0.10f);
    p.fillPath(roundedRectPath(QRectF(rect()), 8), tint);
}

CleanupDoneSheet::CleanupDoneSheet(CleanupViewStore& store, Report report, ConfirmAction confirm, QWidget* parent)
    : QDialog(parent), m_store(store), m_report(std::move(report)), m_confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("diskCleanup.doneSheet"));
    setWindowTitle(QStringLiteral("Cleanup"));
    setFixedWidth(520);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(24, 22, 24, 18);
    v->addLayout(m_content);
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, separatorColor(ColorScheme::light));
    line->setPalette(pal);
    v->addWidget(line);
    m_bar = new QHBoxLayout;
    m_bar->setContentsMargins(16, 10, 16, 12);
    v->addLayout(m_bar);
    onChanged(store.changeSource(), this, [this] { rebuild(); });
    rebuild();
}

CleanupDoneSheet::Header CleanupDoneSheet::header() const {
    const auto entry = m_report.entryID ? m_store.history().entry(*m_report.entryID) : std::nullopt;
    if (!entry) return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Nothing was moved"), QString()};
    using S = HistoryEntry::State;
    switch (entry->state) {
    case S::inTrash:
        if (m_undoFailures.empty())
            return {QStringLiteral("checkmark.circle.fill"), formatFileBytes(entry->bytes) + QStringLiteral(" moved to Trash"),
                    QStringLiteral("The space isn't free yet: it comes back when these items are emptied from the Trash. Until then you can undo.")};
        return {QStringLiteral("exclamationmark.arrow.circlepath"), QStringLiteral("Partly undone"),
                QStringLiteral("Some items were put back. ") + formatFileBytes(itemsBytes(*entry)) +
                    QStringLiteral(" is still in the Trash; see below for what couldn't be restored.")};
    case S::undone:
        if (m_undoFailures.empty())
            return {QStringLiteral("arrow.uturn.backward.circle.fill"), QStringLiteral("Cleanup undone"),
                    QStringLiteral("Everything was put back where it was.")};
        return {QStringLiteral("exclamationmark.arrow.circlepath"), QStringLiteral("Undone, with exceptions"),
                QStringLiteral("Everything still in the Trash was put back. Some items had already left the Trash; see below.")};
    case S::emptied:
        return {QStringLiteral("sparkles"), formatFileBytes(entry->freedBytes.value_or(entry->bytes)) + QStringLiteral(" freed"),
                QStringLiteral("Those items were removed from the Trash, so the space is free now.")};
    case S::kept:
        return {QStringLiteral("checkmark.circle.fill"), formatFileBytes(entry->bytes) + QStringLiteral(" smaller"),
                QStringLiteral("Smaller copies were saved next to the originals.")};
    }
    return {};
}

void CleanupDoneSheet::rebuild() {
    if (m_body) {
        m_body->hide();
        m_content->removeWidget(m_body);
        m_body->deleteLater();
    }
    if (m_barContent) {
        m_barContent->hide();
        m_bar->removeWidget(m_barContent);
        m_barContent->deleteLater();
    }
    const auto entry = m_report.entryID ? m_store.history().entry(*m_report.entryID) : std::nullopt;
    const Header head = header();
    const bool working = m_store.isWorking();

    m_body = new QWidget;
    auto* v = new QVBoxLayout(m_body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* symbol = new SymbolView(head.symbol, 44);
    const bool warning = !entry || head.symbol == QLatin1String("exclamationmark.arrow.circlepath");
    symbol->setColor(warning ? brand::systemYellow()
                     : head.symbol == QLatin1String("arrow.uturn.backward.circle.fill") ? brand::accentText()
                                                                                         : brand::success());
    symbol->setFixedSize(48, 48);
    v->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TextLabel(head.title, TextStyle::title2);
    title->setObjectName(QStringLiteral("doneTitle"));
    title->setTextStyle(TextStyle::title2, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    v->addWidget(title, 0, Qt::AlignHCenter);
    if (!head.text.isEmpty()) {
        auto* text = new TextLabel(head.text, TextStyle::body, Tone::secondary);
        text->setWraps(true);
        text->setAlignment(Qt::AlignHCenter);
        v->addWidget(text);
    }
    if (entry && entry->state == HistoryEntry::State::inTrash) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(8, true, chips);
        for (const auto& group : entry->groups()) flow->addWidget(chip(group));
        v->addWidget(chips);

        auto* card = new RoundedSurface(10);
        card->setFillColor([](ColorScheme s) { return controlBackgroundColor(s); });
        card->setBorder([](ColorScheme s) { return separatorColor(s); }, 1);
        auto* cv = new QVBoxLayout(card);
        cv->setContentsMargins(14, 12, 14, 12);
        cv->setSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* trash = new SymbolView(QStringLiteral("trash"), 18);
        trash->setTone(Tone::secondary);
        row->addWidget(trash);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* waiting = new TextLabel(formatFileBytes(itemsBytes(*entry)) + QStringLiteral(" is waiting in the Trash"));
        waiting->setTextStyle(TextStyle::body, QFont::Medium);
        texts->addWidget(waiting);
        auto* only = new TextLabel(QStringLiteral("Emptying removes only the items from this cleanup, never the rest of your Trash."),
                                   TextStyle::caption, Tone::secondary);
        only->setWraps(true);
        texts->addWidget(only);
        row->addLayout(texts, 1);
        auto* empty = new KitButton(QStringLiteral("Empty Trash…"), ButtonStyle::standard);
        empty->setEnabled(!working);
        connect(empty, &QAbstractButton::clicked, this, [this] { emptyTrash(); });
        row->addWidget(empty);
        cv->addLayout(row);
        auto* rule = new QWidget;
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        QPalette pal = rule->palette();
        pal.setColor(QPalette::Window, separatorColor(ColorScheme::light));
        rule->setPalette(pal);
        cv->addWidget(rule);
        auto* autoEmpty = new QCheckBox(QStringLiteral("Empty cleaned files automatically after 7 days"));
        autoEmpty->setChecked(m_store.autoEmpty());
        connect(autoEmpty, &QCheckBox::toggled, this, [this](bool on) { m_store.setAutoEmpty(on); });
        cv->addWidget(autoEmpty);
        v->addWidget(card);
    }
    const QString home = m_store.homePath();
    auto reveal = [this](const QUrl& url) { m_store.revealInFileViewer(url); };
    if (!m_report.failures.empty())
        v->addWidget(new FailureList(QStringLiteral("couldn't be moved to the Trash"), m_report.failures, home, reveal));
    if (!m_undoFailures.empty()) v->addWidget(new FailureList(QStringLiteral("couldn't be restored"), m_undoFailures, home, reveal));
    if (!m_emptyFailures.empty())
        v->addWidget(new FailureList(QStringLiteral("couldn't be removed from the Trash"), m_emptyFailures, home, reveal));
    m_content->addWidget(m_body);

    m_barContent = new QWidget;
    auto* bar = new QHBoxLayout(m_barContent);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    if (entry && entry->state == HistoryEntry::State::inTrash) {
        auto* undo = new KitButton(m_undoFailures.empty() ? QStringLiteral("Undo Cleanup") : QStringLiteral("Try Undo Again"),
                                   ButtonStyle::standard);
        undo->setSymbol(QStringLiteral("arrow.uturn.backward"));
        undo->setEnabled(!working);
        connect(undo, &QAbstractButton::clicked, this, [this] { this->undo(); });
        bar->addWidget(undo);
    }
    bar->addStretch(1);
    if (working) bar->addWidget(new SmallSpinner);
    auto* done = new KitButton(QStringLiteral("Done"), ButtonStyle::prominent);
    done->setDefault(true);
    done->setAutoDefault(true);
    done->setEnabled(!working);
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);
    m_bar->addWidget(m_barContent);
    adjustSize();
}

void CleanupDoneSheet::undo() {
    const auto entry = m_report.entryID ? m_store.history().entry(*m_report.entryID) : std::nullopt;
    if (!entry) return;
    QPointer<CleanupDoneSheet> self(this);
    m_store.undo(entry->id, [self](std::vector<TrashFailure> failures) {
        if (!self) return;
        self->m_undoFailures = std::move(failures);
        self->rebuild();
    });
}

void CleanupDoneSheet::emptyTrash() {
    const auto entry = m_report.entryID ? m_store.history().entry(*m_report.entryID) : std::nullopt;
    if (!entry) return;
    if (!m_confirm(this, QStringLiteral("Empty these items from the Trash?"),
                   QStringLiteral("Only the items from this cleanup are removed. This can't be undone."),
                   QStringLiteral("Empty Trash and Free ") + formatFileBytes(itemsBytes(*entry))))
        return;
    QPointer<CleanupDoneSheet> self(this);
    m_store.emptyFromTrash(entry->id, [self](std::vector<TrashFailure> failures) {
        if (!self) return;
        self->m_emptyFailures = std::move(failures);
        self->rebuild();
    });
}

} // namespace vantrel
