#pragma once

// The first-launch tour: pick tools, allow what they need, and learn the
// three ways in with the start-up switches.

#include "shell/pages/overview_page.h"
#include "shell/pages/page_model.h"

#include <QDialog>
#include <set>

class QPushButton;
class QVBoxLayout;

namespace vantrel {

class WelcomeView : public QWidget {
    Q_OBJECT
public:
    // `dismiss` closes the sheet.
    WelcomeView(const ShellEnvironment& environment, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~WelcomeView() override;

    WelcomeStep step() const { return m_step; }
    const std::set<ToolID>& chosen() const { return m_chosen; }
    void toggle(ToolID tool);
    void forward();
    void back();
    void finish();
    QPushButton* forwardButton() const { return m_forward; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* skipButton() const { return m_skip; }
    QWidget* stepDots() const { return m_dots; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    QWidget* toolsStep();
    QWidget* permissionsStep();
    QWidget* startupStep();
    bool opensAtLogin() const;

    ShellEnvironment m_env;
    std::function<void()> m_dismiss;
    WelcomeStep m_step = WelcomeStep::tools;
    std::set<ToolID> m_chosen;
    bool m_filled = false;
    bool m_opensAtLogin = false;
    QWidget* m_stepArea;
    QVBoxLayout* m_stepLayout;
    QWidget* m_current = nullptr;
    QWidget* m_dots;
    QPushButton* m_skip;
    QPushButton* m_back;
    QPushButton* m_forward;
    PermissionWatching m_watching;
    bool m_pending = false;
};

// The sheet holding the tour, 640 by 580.
class WelcomeSheet : public QDialog {
    Q_OBJECT
public:
    WelcomeSheet(const ShellEnvironment& environment, QWidget* parent = nullptr);
    WelcomeView* view() const { return m_view; }
    // Escape skips the tour.
    void reject() override;

private:
    WelcomeView* m_view;
};

} // namespace vantrel
