#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace vantrel {

class UserDefaults;

enum class CommandBarPageSection : std::uint8_t { overview, fileSearch, settings };
QString rawValue(CommandBarPageSection section);
QString title(CommandBarPageSection section);

// The one state the Command Bar page's sections share: the section shown
// (kept under "page.section.commandBar") and the sample's text and requests.
class CommandBarPageState final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultsKey = "page.section.commandBar";

    explicit CommandBarPageState(UserDefaults& defaults, QObject* parent = nullptr);

    CommandBarPageSection section() const { return m_section; }
    void setSection(CommandBarPageSection section);
    const QString& sampleQuery() const { return m_sampleQuery; }
    void setSampleQuery(const QString& query);
    qint64 sampleRequests() const { return m_sampleRequests; }
    // Shows the overview with `text` in the sample and asks it to take the focus.
    void requestSample(const QString& text);

Q_SIGNALS:
    void sectionChanged();
    void sampleQueryChanged();
    void sampleRequested();

private:
    UserDefaults& m_defaults;
    CommandBarPageSection m_section = CommandBarPageSection::overview;
    QString m_sampleQuery;
    qint64 m_sampleRequests = 0;
};

} // namespace vantrel
