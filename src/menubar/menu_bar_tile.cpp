#include "menubar/menu_bar_tile.h"

#include "model/directory/tool_reader.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A plain-style button whose whole rectangle is the click area; its look is
// painted by the widgets inside it.
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(10, 28); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(10, 28); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The tool's symbol on a 28-point circle: the tool's colour when on.
class TileIcon : public QWidget {
public:
    TileIcon(const MenuBarTileState& state, QWidget* parent) : QWidget(parent), m_state(state) {
        setFixedSize(28, 28);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        p.setPen(Qt::NoPen);
        p.setBrush(m_state.isOn ? rgbColor(m_state.color) : fillColor(FillLevel::quaternary, scheme));
        p.drawEllipse(QRectF(0, 0, 28, 28));
        const QColor ink = m_state.isOn ? QColor(Qt::white) : toneColor(Tone::primary, scheme);
        paintSymbol(p, QRectF(7, 7, 14, 14), m_state.symbol, ink);
    }

private:
    MenuBarTileState m_state;
};

} // namespace

const std::vector<ToolID>& MenuBarTile::defaultTools() {
    static const std::vector<ToolID> tools = {ToolID::keepAwake,      ToolID::windowSnapping, ToolID::clipboardHistory,
                                              ToolID::keyboardSounds, ToolID::cursorSpotlight, ToolID::notchHub,
                                              ToolID::textSnippets,   ToolID::audioSwitcher};
    return tools;
}

std::vector<ToolID> MenuBarTile::shownTools(const std::optional<std::vector<ToolID>>& chosen,
                                            const ToolReader& directory) {
    const std::vector<ToolID>& list = chosen ? *chosen : defaultTools();
    std::vector<ToolID> out;
    for (ToolID tool : list) {
        if (!directory.isAvailable(tool) || !directory.isOn(tool).has_value()) continue;
        out.push_back(tool);
        if (static_cast<int>(out.size()) == maxTiles) break;
    }
    return out;
}

MenuBarTileState MenuBarTileState::of(ToolID tool, const ToolReader& directory) {
    MenuBarTileState s;
    s.tool = tool;
    const ToolInfo& i = info(tool);
    s.name = i.name;
    s.symbol = i.symbol;
    s.color = i.color;
    s.isOn = directory.isOn(tool).value_or(false);
    ToolStatus status = directory.summary(tool);
    s.summary = status.text;
    s.needsAttention = status.kind == ToolStatus::Kind::attention;
    return s;
}

MenuBarTile::MenuBarTile(ToolID tool, std::function<void()> openPage, ToolReader& directory, QWidget* parent)
    : QWidget(parent), m_state(MenuBarTileState::of(tool, directory)), m_directory(directory) {
    setObjectName(QStringLiteral("tile.") + rawValue(tool));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 4, 8);
    row->setSpacing(8);

    auto* toggle = new PlainButton(this);
    toggle->setObjectName(QStringLiteral("tileSwitch"));
    toggle->setAccessibleName(m_state.accessibleName());
    toggle->setAccessibleDescription(m_state.accessibleHint());
    auto* label = new QHBoxLayout(toggle);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(8);
    label->addWidget(new TileIcon(m_state, toggle), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new TextLabel(m_state.name, TextStyle::body, Tone::primary, toggle);
    name->setObjectName(QStringLiteral("tileName"));
    name->setFontExplicit(systemFont(12, QFont::DemiBold));
    name->setOneLine(Qt::ElideRight, 0.85);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* summary = new TextLabel(m_state.summary, TextStyle::body, Tone::secondary, toggle);
    summary->setObjectName(QStringLiteral("tileSummary"));
    summary->setFontExplicit(systemFont(11));
    summary->setOneLine(Qt::ElideRight);
    if (m_state.needsAttention) summary->setColor(brand::warning());
    summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(summary);
    label->addLayout(texts, 1);
    row->addWidget(toggle, 1);
    m_switch = toggle;
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // Read the state again: the store may have changed since this render.
        const bool on = m_directory.isOn(m_state.tool).value_or(false);
        m_directory.setOn(!on, m_state.tool);
    });

    auto* open = new PlainButton(this);
    open->setObjectName(QStringLiteral("tileOpen"));
    open->setFixedSize(10, 28);
    open->setToolTip(m_state.openTitle());
    open->setAccessibleName(m_state.openTitle());
    auto* chevronLayout = new QHBoxLayout(open);
    chevronLayout->setContentsMargins(0, 0, 0, 0);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), 10, open);
    chevron->setTone(Tone::tertiary);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevronLayout->addWidget(chevron, 0, Qt::AlignCenter);
    row->addWidget(open, 0, Qt::AlignVCenter);
    m_open = open;
    connect(open, &QAbstractButton::clicked, this, [openPage] {
        if (openPage) openPage();
    });
}

void MenuBarTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(QRectF(rect()), 12), fillColor(FillLevel::quinary, colorScheme(this)));
}

} // namespace vantrel
