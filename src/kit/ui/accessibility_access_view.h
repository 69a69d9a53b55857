#pragma once

// Shown by a tool page in place of its normal page while the app lacks the
// Accessibility permission: three steps to grant it, a button that starts the
// request and one that quits and reopens the app.

#include "kit/catalog/tool_id.h"
#include "kit/ui/form_section.h"
#include "kit/ui/view_environment.h"

namespace vantrel {

class AccessibilityAccessView : public GroupedForm {
    Q_OBJECT
public:
    struct Step {
        QString title;
        QString detail;
    };

    AccessibilityAccessView(ToolID tool, const QString& title, const QString& summary, const QString& whenReady,
                            std::function<void()> onRequest, const ViewEnvironment& environment,
                            QWidget* parent = nullptr);

    static std::vector<Step> steps(const QString& whenReady);
    // What assistive technologies read for a step (its number counts from 1).
    static QString stepAccessibilityLabel(int number, const Step& step);

    KitButton* requestButton() const { return m_request; }
    KitButton* relaunchButton() const { return m_relaunch; }
    std::vector<QWidget*> stepTexts() const { return m_stepTexts; }

private:
    KitButton* m_request;
    KitButton* m_relaunch;
    std::vector<QWidget*> m_stepTexts;
};

// The page of a held-back tool: its hero, "Coming soon" and its category.
class ToolPlaceholderView : public GroupedForm {
    Q_OBJECT
public:
    explicit ToolPlaceholderView(ToolID tool, QWidget* parent = nullptr);
    static QString footerText(ToolID tool);
};

} // namespace vantrel
