#include "tools/command_bar/page/command_bar_page_state.h"

#include "platform/core/user_defaults.h"

namespace vantrel {

QString rawValue(CommandBarPageSection section) {
    switch (section) {
    case CommandBarPageSection::overview: return QStringLiteral("overview");
    case CommandBarPageSection::fileSearch: return QStringLiteral("fileSearch");
    case CommandBarPageSection::settings: return QStringLiteral("settings");
    }
    return {};
}

QString title(CommandBarPageSection section) {
    switch (section) {
    case CommandBarPageSection::overview: return QStringLiteral("Overview");
    case CommandBarPageSection::fileSearch: return QStringLiteral("File Search");
    case CommandBarPageSection::settings: return QStringLiteral("Settings");
    }
    return {};
}

CommandBarPageState::CommandBarPageState(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    const QVariant stored = defaults.value(QString::fromLatin1(kDefaultsKey));
    const QString raw = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (raw == QLatin1String("fileSearch")) m_section = CommandBarPageSection::fileSearch;
    else if (raw == QLatin1String("settings")) m_section = CommandBarPageSection::settings;
}

void CommandBarPageState::setSection(CommandBarPageSection section) {
    if (section == m_section) return;
    m_section = section;
    m_defaults.setValue(QString::fromLatin1(kDefaultsKey), rawValue(section));
    Q_EMIT sectionChanged();
}

void CommandBarPageState::setSampleQuery(const QString& query) {
    if (query == m_sampleQuery) return;
    m_sampleQuery = query;
    Q_EMIT sampleQueryChanged();
}

void CommandBarPageState::requestSample(const QString& text) {
    setSection(CommandBarPageSection::overview);
    setSampleQuery(text);
    ++m_sampleRequests;
    Q_EMIT sampleRequested();
}

} // namespace vantrel
