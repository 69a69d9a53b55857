#include "shell/pages/about_page.h"

#include "kit/catalog/release_note.h"
#include "kit/ui/app_icon.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tiles.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vantrel {

CreditsSheet::CreditsSheet(const CreditsFile& file, QWidget* parent) : QDialog(parent) {
    setWindowTitle(file.title);
    setObjectName(QStringLiteral("creditsSheet"));
    resize(620, 520);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_text = new QTextBrowser(this);
    m_text->setOpenLinks(false); // links in the file are shown, never followed from here
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->document()->setDocumentMargin(20);
    // Inline Markdown only: line breaks and indentation stay as written.
    QString escaped = file.text.toHtmlEscaped();
    QString html;
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*\\n]+)\\*\\*"));
    static const QRegularExpression code(QStringLiteral("`([^`\\n]+)`"));
    static const QRegularExpression italic(QStringLiteral("(?<![*\\w])\\*([^*\\n]+)\\*(?!\\*)"));
    escaped.replace(bold, QStringLiteral("<b>\\1</b>"));
    escaped.replace(code, QStringLiteral("<code>\\1</code>"));
    escaped.replace(italic, QStringLiteral("<i>\\1</i>"));
    m_text->setHtml(QStringLiteral("<div style=\"white-space: pre-wrap;\">") + escaped + QStringLiteral("</div>"));
    v->addWidget(m_text, 1);
    v->addWidget(insetDivider(0));
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 12, 12, 12);
    bottom->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(done);
    v->addLayout(bottom);
}

QString CreditsSheet::shownText() const { return m_text->toPlainText(); }

AboutView::AboutView(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::settings, 24, parent) {
    setObjectName(QStringLiteral("page.about"));
    rebuild();
}

void AboutView::showCredits(CreditsKind kind) {
    if (m_sheet) m_sheet->close();
    const QString folder = m_env.resourcesDir.isEmpty() ? QStringLiteral(":/vantrel/resources") : m_env.resourcesDir;
    auto* sheet = new CreditsSheet(loadCredits(kind, folder), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

namespace {

QWidget* iconRow(const QString& symbol, const DynamicColor& color, const QString& title, const QString& text,
                 const std::optional<QString>& names, int spacing) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(12);
    auto* icon = new SymbolView(symbol, 20);
    icon->setColor(color);
    icon->setFixedSize(26, 22);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->setSpacing(spacing);
    v->addWidget(new TextLabel(title, TextStyle::headline));
    auto* t = new TextLabel(text, TextStyle::callout, Tone::secondary);
    t->setWraps(true);
    v->addWidget(t);
    if (names) {
        auto* n = new TextLabel(*names, TextStyle::caption, Tone::tertiary);
        n->setWraps(true);
        v->addWidget(n);
    }
    h->addLayout(v, 1);
    return row;
}

QWidget* labelRow(const QString& symbol, const DynamicColor& color, const QString& text, TextStyle style) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* icon = new SymbolView(symbol, style == TextStyle::callout ? 5 : 14);
    icon->setColor(color);
    icon->setFixedSize(16, 16);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* t = new TextLabel(text, style);
    t->setWraps(true);
    h->addWidget(t, 1);
    return row;
}

} // namespace

void AboutView::build(QVBoxLayout* column) {
    // Header.
    auto* header = new QWidget;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(8);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("appIcon"));
    // The app may hand its own icon; otherwise the kit draws it.
    QPixmap pixmap = m_env.appIcon ? m_env.appIcon() : QPixmap();
    if (pixmap.isNull()) pixmap = appIconPixmap(80, devicePixelRatioF());
    if (!pixmap.isNull()) {
        const qreal dpr = devicePixelRatioF();
        QPixmap shown = pixmap.scaled(QSize(80, 80) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(dpr);
        icon->setPixmap(shown);
    }
    icon->setFixedSize(80, 80);
    hv->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = new TextLabel(QStringLiteral("Vantrel"), TextStyle::title);
    name->setTextStyle(TextStyle::title, QFont::Bold);
    hv->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = new TextLabel(versionLine(m_env.infoDictionary), TextStyle::body, Tone::secondary);
    version->setObjectName(QStringLiteral("versionLine"));
    hv->addWidget(version, 0, Qt::AlignHCenter);
    auto* tagline = new TextLabel(QStringLiteral("Your Mac, one layer smarter."), TextStyle::title3);
    tagline->setTextStyle(TextStyle::title3, QFont::Medium);
    hv->addWidget(tagline, 0, Qt::AlignHCenter);
    auto* summary = new TextLabel(QStringLiteral("Vantrel sees, moves, keeps and cares for you, reached from one shortcut, the "
                                                 "notch and the menu bar, with its window closed. Everything stays on your Mac."),
                                  TextStyle::callout, Tone::secondary);
    summary->setWraps(true);
    summary->setAlignment(Qt::AlignHCenter);
    summary->setMaximumWidth(520);
    // Takes the width it is given (up to 520) so its height is measured at
    // the width it is drawn at; an aligned item would get a narrower width
    // than it was measured for and lose its last lines.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    summary->setSizePolicy(policy);
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(0);
    centred->addWidget(summary, 1);
    centred->addStretch(0);
    hv->addLayout(centred);
    column->addWidget(new PageCard(24, header));

    // Powers.
    auto* powers = new SettingsBlock(QStringLiteral("One Layer, Four Powers"));
    std::vector<QWidget*> rows;
    for (ToolPower power : allPowers()) {
        const std::vector<ToolID> tools = powerRowTools(power);
        if (tools.empty()) continue;
        QStringList names;
        for (ToolID t : tools) names << info(t).name;
        rows.push_back(iconRow(powerSymbol(power), brand::accentText(), powerTitle(power), powerCaption(power),
                               joinedList(names), 3));
    }
    addRowsWithDividers(powers, rows);
    column->addWidget(powers);

    // Promises.
    auto* promises = new SettingsBlock(QStringLiteral("Three Promises"));
    promises->addRow(iconRow(QStringLiteral("macwindow.badge.plus"), brand::success(), QStringLiteral("Works with the window closed"),
                             QStringLiteral("Every tool runs from its shortcut, the notch and the menu bar."), std::nullopt, 2));
    promises->addRow(iconRow(QStringLiteral("lock.shield"), brand::success(), QStringLiteral("Stays on your Mac"),
                             QStringLiteral("What you capture, copy or type is never sent anywhere."), std::nullopt, 2));
    promises->addRow(iconRow(QStringLiteral("hand.raised"), brand::success(), QStringLiteral("Asks only for what a tool needs"),
                             QStringLiteral("Each permission is asked for by the tool that uses it, when you turn it on."),
                             std::nullopt, 2));
    column->addWidget(promises);

    // What's new.
    auto* whatsNew = new SettingsBlock(QStringLiteral("What's New"));
    std::vector<QWidget*> notes;
    const ShellEnvironment env = m_env;
    for (const ReleaseNote& note : ReleaseNote::all()) {
        auto* entry = new QWidget;
        auto* v = new QVBoxLayout(entry);
        v->setContentsMargins(14, 14, 14, 14);
        v->setSpacing(6);
        auto* top = new QHBoxLayout;
        auto* title = new TextLabel(note.title, TextStyle::body);
        title->setTextStyle(TextStyle::body, QFont::DemiBold);
        top->addWidget(title);
        top->addWidget(new TextLabel(note.version, TextStyle::body, Tone::secondary));
        top->addStretch(1);
        if (note.date.isValid())
            top->addWidget(new TextLabel(QLocale().toString(note.date, QStringLiteral("d MMM yyyy")), TextStyle::body, Tone::secondary));
        v->addLayout(top);
        for (const QString& item : note.items)
            v->addWidget(labelRow(QStringLiteral("circle.fill"), DynamicColor{toneColor(Tone::secondary, ColorScheme::light),
                                                                           toneColor(Tone::secondary, ColorScheme::dark)},
                                  item, TextStyle::callout));
        if (!note.newTools.empty()) {
            auto* buttons = new QHBoxLayout;
            for (ToolID tool : note.newTools) {
                auto* b = actionButton(info(tool).name, int(ButtonStyle::link), [env, tool] { env.open(SidebarItem::tool(tool)); });
                b->setSymbol(info(tool).symbol);
                buttons->addWidget(b);
            }
            buttons->addStretch(1);
            v->addLayout(buttons);
        }
        notes.push_back(entry);
    }
    addRowsWithDividers(whatsNew, notes);
    column->addWidget(whatsNew);

    // Privacy.
    auto* privacy = new SettingsBlock(QStringLiteral("Privacy"));
    auto* pv = new QWidget;
    auto* pl = new QVBoxLayout(pv);
    pl->setContentsMargins(14, 14, 14, 14);
    pl->setSpacing(8);
    const QString first = isUnreleased(ToolID::capture)
                              ? QStringLiteral("Everything runs on your Mac. Clipboard history, copied screenshots, snippets "
                                               "and text read from pictures stay in your folders.")
                              : QStringLiteral("Everything runs on your Mac. Captures, clipboard history, snippets, text "
                                               "read from the screen and recordings stay in your folders.");
    const std::vector<std::pair<const char*, QString>> statements{
        {"lock.fill", first},
        {"eye.slash.fill", QStringLiteral("No analytics, no tracking and no account. Vantrel doesn't send what you do anywhere.")},
        {"gauge.with.needle",
         QStringLiteral("Only if you turn it on in Notch Hub: your Claude and Codex limits are asked from Anthropic and OpenAI "
                        "with Claude Code's and Codex's own sign-in, which Vantrel never stores.")},
        {"keyboard", QStringLiteral("Tools that watch keys see key codes only, never what you type, and password fields are "
                                    "hidden from them by macOS.")},
        {"hand.raised.fill", QStringLiteral("Each tool asks for a permission only when you first use what needs it. See them "
                                            "all in Permissions.")}};
    for (const auto& [symbol, text] : statements)
        pl->addWidget(labelRow(QString::fromLatin1(symbol), brand::accentText(), text, TextStyle::body));
    privacy->addRow(pv);
    column->addWidget(privacy);

    // Credits and help.
    auto* credits = new SettingsBlock(QStringLiteral("Credits and Help"));
    std::vector<QWidget*> creditRows;
    creditRows.push_back(new SettingsRow(QStringLiteral("Open source"),
                                         QStringLiteral("FFmpeg (LGPL) and zstd (BSD), used by File Converter."), false,
                                         std::nullopt,
                                         actionButton(QStringLiteral("Notices…"), int(ButtonStyle::standard),
                                                      [this] { showCredits(CreditsKind::notices); })));
    creditRows.push_back(new SettingsRow(QStringLiteral("Keyboard sounds"),
                                         QStringLiteral("Recordings shared under Creative Commons 0 on Freesound."), false,
                                         std::nullopt,
                                         actionButton(QStringLiteral("Credits…"), int(ButtonStyle::standard),
                                                      [this] { showCredits(CreditsKind::keyboardSounds); })));
    creditRows.push_back(new SettingsRow(QStringLiteral("Getting started"),
                                         QStringLiteral("The welcome from the first launch: pick tools and allow what they need."),
                                         false, std::nullopt,
                                         actionButton(QStringLiteral("Show Welcome"), int(ButtonStyle::standard), [env] {
                                             if (env.showWelcome) env.showWelcome();
                                         })));
    if (m_env.website && m_env.website->isValid()) {
        const QUrl url = *m_env.website;
        creditRows.push_back(new SettingsRow(QStringLiteral("Website"), QStringLiteral("Guides, updates and support."), false,
                                             std::nullopt, actionButton(url.host(), int(ButtonStyle::link), [env, url] {
                                                 if (env.openUrl) env.openUrl(url);
                                             })));
    }
    addRowsWithDividers(credits, creditRows);
    column->addWidget(credits);

    auto* legal = new TextLabel(QStringLiteral("Copyright © 2026 Vantrel."),
                                TextStyle::caption, Tone::secondary);
    legal->setAlignment(Qt::AlignHCenter);
    legal->setWraps(true);
    column->addWidget(legal);
}

} // namespace vantrel
