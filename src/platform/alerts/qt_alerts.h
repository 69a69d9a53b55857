#pragma once

#include "platform/alerts/alerts.h"

#include <memory>

class QMessageBox;

namespace vantrel {

// Alerts as Qt message boxes. Main thread only; needs a QApplication.
class QtAlerts final : public Alerts {
public:
    int runModal(const AlertRequest& request) override;

    // The dialog runModal() shows, built but not run. The first button is the
    // default; a button named "Cancel" (or the only one) answers Escape.
    static std::unique_ptr<QMessageBox> makeMessageBox(const AlertRequest& request);
};

} // namespace vantrel
