#pragma once

// Every permission an offered tool uses, its state, the tools behind it and
// the one action that moves it forward.

#include "model/permissions/app_permission.h"
#include "shell/pages/overview_page.h"

namespace vantrel {

class PermissionsView : public ShellPage {
    Q_OBJECT
public:
    explicit PermissionsView(const ShellEnvironment& environment, QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* row(AppPermission permission);
    PermissionWatching m_watching;
};

} // namespace vantrel
