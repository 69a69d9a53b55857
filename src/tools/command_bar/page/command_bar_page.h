#pragma once

// The Command Bar's page: header with the switch and "Open Command Bar", the
// Overview (sample, shortcut, examples), File Search and Settings sections.

#include "model/seam/menu_entry.h"
#include "tools/command_bar/page/command_bar_page_state.h"

#include <QWidget>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class CommandBarStore;
class KeyboardLayouts;
class KitButton;
class SectionTabs;
class ShortcutRegistry;
class TextLabel;
class ToggleSwitch;

// The Command Bar's item in the app menu.
std::vector<MenuEntry> commandBarMenuItems(CommandBarStore& store);

// The sample of the Overview: made-up results for what is typed.
class CommandBarPreviewView final : public QWidget {
    Q_OBJECT
public:
    CommandBarPreviewView(CommandBarStore& store, CommandBarPageState& page, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    int selection() const { return m_selection; }
    const QString& note() const { return m_note; }
    void choose(int position);
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommandBarStore& m_store;
    CommandBarPageState& m_page;
    QLineEdit* m_field;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    TextLabel* m_footer;
    int m_selection = 0;
    QString m_note;
};

class CommandBarPage final : public QWidget {
    Q_OBJECT
public:
    CommandBarPage(CommandBarStore& store, CommandBarPageState& page, const KeyboardLayouts* layouts,
                   ShortcutRegistry* owners, QWidget* parent = nullptr);
    TextLabel* status() const { return m_status; }
    KitButton* openButton() const { return m_open; }
    QWidget* content() const { return m_content; }
    CommandBarPreviewView* preview() const { return m_preview; }

private:
    void refreshHeader();
    void rebuild();
    QWidget* overview();
    QWidget* fileSearch();
    QWidget* settings();

    CommandBarStore& m_store;
    CommandBarPageState& m_page;
    const KeyboardLayouts* m_layouts;
    ShortcutRegistry* m_owners;
    TextLabel* m_status;
    KitButton* m_open;
    ToggleSwitch* m_switch;
    SectionTabs* m_sectionTabs = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    CommandBarPreviewView* m_preview = nullptr;
    bool m_checkedAccess = false;
};

} // namespace vantrel
