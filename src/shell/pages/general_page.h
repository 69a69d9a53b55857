#pragma once

// Settings of the app as a whole: appearance, start-up, icons, the menu-bar
// panel's tiles and More menu, readings, every tool off, settings export,
// import and reset, and software updates.

#include "model/settings/app_settings.h"
#include "shell/shell_page.h"

#include <QAbstractButton>
#include <QVariantMap>

namespace vantrel {

class AppearanceCard : public QAbstractButton {
    Q_OBJECT
public:
    AppearanceCard(AppAppearance appearance, bool isSelected, QWidget* parent = nullptr);
    AppAppearance appearance() const { return m_appearance; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {120, 112}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent*) override { m_hovered = true; update(); }
    void leaveEvent(QEvent*) override { m_hovered = false; update(); }

private:
    AppAppearance m_appearance;
    bool m_selected;
    bool m_hovered = false;
};

QString appearanceName(AppAppearance appearance);
QString appearanceHelp(AppAppearance appearance);

class GeneralView : public ShellPage {
    Q_OBJECT
public:
    explicit GeneralView(const ShellEnvironment& environment, QWidget* parent = nullptr);
    ~GeneralView() override;

    // The last failure shown in "That didn't work", for tests and logs.
    const std::optional<QString>& lastProblem() const { return m_lastProblem; }
    const std::optional<qint64>& folderSize() const { return m_folderSize; }

    void exportSettings();
    void importSettings();
    void resetSettings();

protected:
    void build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* appearanceBlock();
    QWidget* startupBlock();
    QWidget* iconsBlock();
    QWidget* menuTilesBlock();
    QWidget* menuContentsBlock();
    QWidget* systemReadingsBlock();
    QWidget* allToolsBlock();
    QWidget* settingsDataBlock();
    QWidget* softwareUpdatesBlock();

    void refreshLogin();
    void setLogin(bool on);
    void showProblem(const QString& message);
    void stageAndReopen(const QVariantMap& dictionary);
    void updateSettings(const std::function<void(AppSettings&)>& change);

    bool m_opensAtLogin = false;
    bool m_needsApproval = false;
    std::optional<QString> m_loginProblem;
    std::optional<qint64> m_folderSize;
    std::optional<QVariantMap> m_pendingImport;
    std::optional<QString> m_lastProblem;
    bool m_readingsOpen = false;
    bool m_measured = false;
};

} // namespace vantrel
