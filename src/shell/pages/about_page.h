#pragma once

// What Vantrel is: version, the tools by what they do, promises, what's new,
// privacy, and credits and help.

#include "shell/pages/page_model.h"
#include "shell/shell_page.h"

#include <QDialog>
#include <QTextBrowser>

namespace vantrel {

// The credits file in a sheet, its Markdown shown inline only.
class CreditsSheet : public QDialog {
    Q_OBJECT
public:
    CreditsSheet(const CreditsFile& file, QWidget* parent = nullptr);
    QString shownText() const;

private:
    QTextBrowser* m_text;
};

class AboutView : public ShellPage {
    Q_OBJECT
public:
    explicit AboutView(const ShellEnvironment& environment, QWidget* parent = nullptr);
    CreditsSheet* creditsSheet() const { return m_sheet; }
    void showCredits(CreditsKind kind);

protected:
    void build(QVBoxLayout* column) override;

private:
    QPointer<CreditsSheet> m_sheet;
};

} // namespace vantrel
