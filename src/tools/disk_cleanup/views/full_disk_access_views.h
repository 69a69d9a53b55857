#pragma once

// The set-up page that asks for Full Disk Access (or a scan of the home
// folder only) and the thin banner shown once the user chose home only.
// Both change only the stored choice or open System Settings.

#include "kit/ui/widgets.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace vantrel {

struct FullDiskAccessStep {
    QString symbol;
    QString title;
    QString detail;
};

const std::vector<FullDiskAccessStep>& fullDiskAccessSteps();

class FullDiskAccessView final : public QWidget {
    Q_OBJECT
public:
    FullDiskAccessView(Binding<bool> homeOnly, const std::vector<FullDiskAccessStep>& steps,
                       std::function<void()> openSettings, QWidget* parent = nullptr);
    // "Step 1: Open System Settings. The button below opens …"
    static QString stepLabel(int index, const FullDiskAccessStep& step);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Binding<bool> m_homeOnly;
    std::function<void()> m_openSettings;
};

class LimitedAccessBanner final : public QWidget {
    Q_OBJECT
public:
    explicit LimitedAccessBanner(Binding<bool> homeOnly, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vantrel
