#include "kit/ui/tool_cards.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

DynamicColor categoryColor(ToolCategory category) {
    return {rgbColor(lightColor(category)), rgbColor(darkColor(category))};
}

// ---------------------------------------------------------------- favourite star

FavouriteButton::FavouriteButton(ToolID tool, const FavouritesAccess& favourites, QWidget* parent)
    : KitButton(QString(), ButtonStyle::borderless, parent), m_tool(tool), m_favourites(favourites) {
    setIconOnly(true);
    setFixedSize(22, 22);
    setCheckable(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_favourites.toggleFavourite) m_favourites.toggleFavourite(m_tool);
        refresh();
    });
    onChanged(favourites.source, this, [this] { refresh(); });
    refresh();
}

bool FavouriteButton::isFavourite() const { return m_favourites.isFavourite && m_favourites.isFavourite(m_tool); }

void FavouriteButton::refresh() {
    bool favourite = isFavourite();
    const QString name = info(m_tool).name;
    setSymbol(favourite ? QStringLiteral("star.fill") : QStringLiteral("star"));
    setToolTip(favourite ? QStringLiteral("Remove from Favourites") : QStringLiteral("Add to Favourites"));
    setAccessibleName(favourite ? QStringLiteral("Remove ") + name + QStringLiteral(" from Favourites")
                                : QStringLiteral("Add ") + name + QStringLiteral(" to Favourites"));
    // Checked carries the selected trait.
    QSignalBlocker block(this);
    setChecked(favourite);
    update();
}

void FavouriteButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    bool favourite = isFavourite();
    QColor color = favourite ? brand::systemYellow().resolve(scheme) : toneColor(Tone::secondary, scheme);
    double s = 14;
    paintSymbol(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                favourite ? QStringLiteral("star.fill") : QStringLiteral("star"), color);
}

// ---------------------------------------------------------------- card and grid

namespace {
QWidget* starCorner(ToolID tool, const ViewEnvironment& env) {
    if (!env.appSettings) return nullptr;
    auto* corner = new QWidget();
    auto* layout = new QVBoxLayout(corner);
    // Inset 5 from the top, then 5 from the trailing edge.
    layout->setContentsMargins(0, 5, 5, 0);
    layout->addWidget(new FavouriteButton(tool, *env.appSettings, corner));
    return corner;
}
} // namespace

ToolCard::ToolCard(ToolID tool, bool isHighlighted, const ViewEnvironment& environment, QWidget* parent)
    : ShellCard(info(tool).symbol, categoryColor(info(tool).category), info(tool).name, tagline(tool), isHighlighted,
                [tool, open = environment.openPage] {
                    // Outside the main window's detail column there is nothing to open.
                    if (open) open(tool);
                },
                starCorner(tool, environment), parent),
      m_tool(tool) {
    m_star = findChild<FavouriteButton*>();
    setObjectName(QStringLiteral("toolCard.") + rawValue(tool));
}

ToolCardGrid::ToolCardGrid(const std::vector<ToolID>& tools, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
    m_grid = new AdaptiveGridLayout(216, 10, 10, this);
    for (ToolID tool : tools) {
        auto* card = new ToolCard(tool, false, environment, this);
        m_grid->addWidget(card);
        m_cards.push_back(card);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int ToolCardGrid::columnsForWidth(int width) const { return m_grid->columnsForWidth(width); }

// ---------------------------------------------------------------- title

ToolTitle::ToolTitle(ToolID tool, const QFont& font, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_name = new TextLabel(info(tool).name, TextStyle::body, Tone::primary, this);
    m_name->setFontExplicit(font);
    m_name->setAccessibleDescription(QStringLiteral("heading"));
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    if (environment.appSettings) {
        m_star = new FavouriteButton(tool, *environment.appSettings, this);
        row->addWidget(m_star, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    // Truncate a long name at its end, on one line, only when space runs out.
    m_name->setOneLine(Qt::ElideRight);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_name->setMinimumWidth(0);
}

} // namespace vantrel
