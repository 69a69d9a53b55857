#pragma once

// The Clipboard History page: header (status, pause, Open History, switch),
// section tabs, the permission notice, the chosen section and the footer.

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vantrel {

class AppLookup;

class ClipboardHistoryStore;
class ClipboardPageState;
class KeyboardLayouts;
class MainLoop;
class ScopedTimer;

class ClipboardHistoryView final : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        MainLoop* loop = nullptr;
        std::function<bool()> canPaste;          // the app may press ⌘V for the user
        std::function<void()> requestAccessibility;
        const KeyboardLayouts* layouts = nullptr;
        std::function<void()> confirmClear;      // menu-style confirmation (unused here)
        const AppLookup* apps = nullptr;         // names, icons and whether an app is installed
        std::function<QStringList(bool)> chooseApps; // the app chooser; the chosen bundle identifiers
    };

    ClipboardHistoryView(ClipboardHistoryStore& store, ClipboardPageState& page, Environment environment,
                         QWidget* parent = nullptr);
    ~ClipboardHistoryView() override;

    void refresh();
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSection();
    QWidget* makeOverview();
    QWidget* makePinboards();
    QWidget* makePrivacy();
    QWidget* makeSettings();
    void openOrClose();
    void renamePinboard(const QUuid& id);
    void confirmDeletePinboard(const QUuid& id);
    void confirmClear(bool everything);

    QPointer<ClipboardHistoryStore> m_store;
    ClipboardPageState& m_page;
    Environment m_env;
    bool m_canPaste = true;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    std::unique_ptr<ScopedTimer> m_timer;
    bool m_refreshQueued = false;
};

} // namespace vantrel
