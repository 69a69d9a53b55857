#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace vantrel {

class UserDefaults;

enum class KeepAwakePageSection { overview, aiSessions, automation, settings };
inline constexpr std::array<KeepAwakePageSection, 4> kKeepAwakePageSections = {
    KeepAwakePageSection::overview, KeepAwakePageSection::aiSessions, KeepAwakePageSection::automation,
    KeepAwakePageSection::settings};
QString rawValue(KeepAwakePageSection section);
std::optional<KeepAwakePageSection> keepAwakePageSectionFromRaw(const QString& raw);
// "Overview", "AI Sessions", "Automation", "Settings".
QString title(KeepAwakePageSection section);

// Which section of the Keep Awake page is shown; one for the app, kept under
// "page.section.keepAwake". Main thread only.
class KeepAwakePageState final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kKey = "page.section.keepAwake";
    static KeepAwakePageState& shared();

    // Where the choice is kept; reads it from there.
    void setDefaults(UserDefaults* defaults);
    KeepAwakePageSection section() const { return m_section; }
    void setSection(KeepAwakePageSection section);

Q_SIGNALS:
    void changed();

private:
    UserDefaults* m_defaults = nullptr;
    KeepAwakePageSection m_section = KeepAwakePageSection::overview;
};

} // namespace vantrel
