#pragma once

// Boxed messages near the top of a tool page: problems, warnings and facts,
// with up to two buttons and an optional dismiss button.

#include "kit/catalog/tool_id.h"
#include "kit/ui/view_environment.h"
#include "kit/ui/widgets.h"

class QBoxLayout;
class QVBoxLayout;

namespace vantrel {

class ToolNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { warning, problem, info };
    struct Action {
        QString title;
        std::function<void()> run;
    };

    static QString symbol(Kind kind);
    static const DynamicColor& color(Kind kind);
    static QString word(Kind kind);
    // Fill and border opacity of the box in one appearance.
    static double fillOpacity(ColorScheme scheme) { return scheme == ColorScheme::dark ? 0.13 : 0.09; }
    static double borderOpacity(ColorScheme scheme) { return scheme == ColorScheme::dark ? 0.26 : 0.22; }
    // What assistive technologies read for the text column.
    static QString accessibilityLabel(Kind kind, const std::optional<QString>& title, const QString& message);

    ToolNotice(Kind kind, const std::optional<QString>& title, const QString& message,
               std::optional<Action> primary = std::nullopt, std::optional<Action> secondary = std::nullopt,
               std::function<void()> onDismiss = {}, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* messageLabel() const { return m_message; }
    KitButton* primaryButton() const { return m_primary; }
    KitButton* secondaryButton() const { return m_secondary; }
    KitButton* dismissButton() const { return m_dismiss; }
    QWidget* textColumn() const { return m_textColumn; }
    // True while the buttons are stacked vertically (the row did not fit).
    bool buttonsStacked() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons(int availableWidth);

    Kind m_kind;
    TextLabel* m_title = nullptr;
    TextLabel* m_message = nullptr;
    QWidget* m_textColumn = nullptr;
    KitButton* m_primary = nullptr;
    KitButton* m_secondary = nullptr;
    KitButton* m_dismiss = nullptr;
    QWidget* m_buttonRow = nullptr;
    QBoxLayout* m_buttonLayout = nullptr;
    bool m_stacked = false;
};

// What a permission notice says about the permission it asks for.
struct PermissionDescription {
    QString title;       // "Accessibility"
    QString explanation; // one sentence
    bool needsRelaunch = false;
};

// The warning for a permission a tool is missing, with the buttons that get it
// granted. Shown by the page only while the permission is missing.
class PermissionNotice : public ToolNotice {
    Q_OBJECT
public:
    // `request` asks the system for the permission or opens its settings pane.
    PermissionNotice(const PermissionDescription& permission, ToolID tool, const std::optional<QString>& detail,
                     std::function<void()> request, const ViewEnvironment& environment, QWidget* parent = nullptr);
};

// The page's notices, 10 points apart; no space at all when none is shown.
class NoticeStack : public QWidget {
    Q_OBJECT
public:
    explicit NoticeStack(QWidget* parent = nullptr);
    ~NoticeStack() override;
    void addNotice(QWidget* notice);
    bool hasVisibleNotice() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateVisibility();
    QVBoxLayout* m_layout;
    std::vector<QPointer<QWidget>> m_notices;
};

} // namespace vantrel
