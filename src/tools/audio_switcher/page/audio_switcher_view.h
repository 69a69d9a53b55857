#pragma once

// The Audio Control page: header with status, switches and buttons, the
// section tabs, and the chosen section under the store's notice.

#include "tools/audio_switcher/store/audio_switcher_store.h"
#include "tools/audio_switcher/views/app_mixer_section.h"

#include "kit/ui/view_environment.h"

#include <QPointer>
#include <QWidget>
#include <map>

class QScrollArea;
class QVBoxLayout;
class QStackedLayout;

namespace vantrel {

class Alerts;
class KitButton;
class NoticeStack;
class SectionTabs;
class TextLabel;
class ToggleSwitch;

// "Off", "On · Reading your audio devices…", or "On · Output: … · Setup: … · mics · apps".
QString audioPageStatusText(const AudioSwitcherStore& store);
// "Devices", "App Mixer", "Sound Processing", "Setups", "Settings".
QString audioSectionTitle(AudioControlSection section);
// How wide a section's content may grow.
int audioSectionMaximumWidth(AudioControlSection section);

// The page's question about a setup that can be applied only in part:
// title, message and the buttons "Apply <routes>" and "Cancel".
struct PartialApplyAlert {
    QString title;
    QString message;
    QStringList buttons;
    bool operator==(const PartialApplyAlert&) const = default;
};
PartialApplyAlert partialApplyAlert(const AudioSwitcherStore::PartialConfirmation& confirmation);

class AudioSwitcherView : public QWidget {
    Q_OBJECT
public:
    AudioSwitcherView(AudioSwitcherStore& store, const ViewEnvironment& environment, AudioControlPageState* page = nullptr,
                      QWidget* parent = nullptr);

    AudioControlPageState& page() const { return m_page; }
    TextLabel* statusLabel() const { return m_status; }
    KitButton* showSwitcherButton() const { return m_showSwitcher; }
    KitButton* soundSettingsButton() const { return m_soundSettings; }
    ToggleSwitch* onSwitch() const { return m_switch; }
    SectionTabs* tabs() const { return m_tabs; }
    QWidget* sectionView() const { return m_section; }
    NoticeStack* notices() const { return m_notices; }
    bool headerIconsOnly() const { return m_iconsOnly; }
    // Where the page asks about a setup that applies only in part (none: it doesn't ask).
    void setAlerts(Alerts* alerts);
    // Builds the view of one section (the page makes one at a time).
    std::function<QWidget*(AudioControlSection)> makeSection;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void askAboutPartialSetup();
    void runPartialAlert();
    void showSection();
    void updateHeaderForm(int width);

    QPointer<AudioSwitcherStore> m_store;
    ViewEnvironment m_environment;
    AudioControlPageState& m_page;
    TextLabel* m_status;
    KitButton* m_showSwitcher;
    KitButton* m_soundSettings;
    ToggleSwitch* m_switch;
    SectionTabs* m_tabs;
    QVBoxLayout* m_content;
    QWidget* m_section = nullptr;
    // Sections made so far, kept while the notice stays the same.
    std::map<AudioControlSection, QWidget*> m_cache;
    NoticeStack* m_notices = nullptr;
    std::optional<AudioControlSection> m_shown;
    std::optional<AudioNotice> m_shownNotice;
    bool m_iconsOnly = false;
    Alerts* m_alerts = nullptr;
    // The confirmation asked about last, so each is asked about once.
    std::optional<QUuid> m_askedConfirmation;
    bool m_alertQueued = false;
};

} // namespace vantrel
