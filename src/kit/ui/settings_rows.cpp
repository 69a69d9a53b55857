#include "kit/ui/settings_rows.h"

#include "kit/ui/brand_colors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantrel {

// ---------------------------------------------------------------- column and block

SettingsColumn::SettingsColumn(QWidget* parent) : QWidget(parent) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(look::settingsColumnMaxWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(look::pageSpacing);
    outer->addStretch(0);
    outer->addWidget(m_column, 1);
    outer->addStretch(0);
}

void SettingsColumn::addWidget(QWidget* widget) { m_layout->addWidget(widget); }

SettingsBlock::SettingsBlock(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_title = new TextLabel(title, TextStyle::headline, Tone::primary, this);
    layout->addWidget(m_title);
    m_box = new RoundedSurface(look::blockRadius, this);
    m_box->setFill(FillLevel::quinary);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(m_box);
}

void SettingsBlock::addRow(QWidget* row) { m_rows->addWidget(row); }

// ---------------------------------------------------------------- info button

class InfoPopover : public QFrame {
public:
    InfoPopover(const QString& text, std::function<void()> closed, QWidget* parent)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_closed(std::move(closed)) {
        setObjectName(QStringLiteral("infoPopover"));
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        auto* label = new TextLabel(text, TextStyle::callout, Tone::primary, this);
        label->setWraps(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFixedWidth(280);
        layout->addWidget(label);
    }

protected:
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        if (m_closed) m_closed();
    }

private:
    std::function<void()> m_closed;
};

InfoButton::InfoButton(const QString& title, const QString& text, QWidget* parent)
    : KitButton(QStringLiteral("About ") + title, ButtonStyle::borderless, parent), m_text(text) {
    setSymbol(QStringLiteral("info.circle"), Tone::secondary);
    setIconOnly(true);
    setSmall(true);
    setToolTip(QStringLiteral("About ") + title);
    setAccessibleName(QStringLiteral("About ") + title);
    connect(this, &QPushButton::clicked, this, [this] { toggle(); });
}

QWidget* InfoButton::popover() const { return m_popover; }

void InfoButton::toggle() {
    if (m_showing) {
        if (m_popover) m_popover->close();
        m_showing = false;
        return;
    }
    m_showing = true;
    if (!m_popover) {
        m_popover = new InfoPopover(m_text, [this] { m_showing = false; }, this);
    }
    m_popover->adjustSize();
    // The arrow sits on the button's bottom edge: the popover opens below it, centred.
    QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    m_popover->move(below.x() - m_popover->width() / 2, below.y() + 4);
    m_popover->show();
}

// ---------------------------------------------------------------- rows

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& detail, bool isWarning,
                         const std::optional<QString>& info, QWidget* control, QWidget* parent)
    : QWidget(parent), m_control(control) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(4);
    m_title = new TextLabel(title, TextStyle::body, Tone::primary, this);
    titleRow->addWidget(m_title);
    if (info) {
        m_info = new InfoButton(title, *info, this);
        titleRow->addWidget(m_info);
    }
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    if (detail) {
        m_detail = new TextLabel(*detail, TextStyle::caption, Tone::secondary, this);
        if (isWarning) m_detail->setColor(brand::warning());
        m_detail->setWraps(true);
        column->addWidget(m_detail);
    }
    row->addLayout(column, 1);
    row->addSpacing(0); // the flexible spacer: the column above stretches, at least 12 from the control
    if (control) {
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
}

SettingsToggleRow::SettingsToggleRow(const QString& title, const std::optional<QString>& detail,
                                     const Binding<bool>& isOn, const std::optional<QString>& info, QWidget* parent)
    : SettingsRow(title, detail, false, info, new ToggleSwitch(ToggleSwitch::Size::small), parent) {
    m_toggle = static_cast<ToggleSwitch*>(control());
    // The label is kept for assistive technologies only.
    m_toggle->setAccessibleName(title);
    m_toggle->bind(isOn);
}

} // namespace vantrel
