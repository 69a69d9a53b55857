#include "tools/keep_awake/page/keep_awake_page_state.h"

#include "platform/core/user_defaults.h"

namespace vantrel {

QString rawValue(KeepAwakePageSection section) {
    switch (section) {
    case KeepAwakePageSection::overview: return QStringLiteral("overview");
    case KeepAwakePageSection::aiSessions: return QStringLiteral("aiSessions");
    case KeepAwakePageSection::automation: return QStringLiteral("automation");
    case KeepAwakePageSection::settings: return QStringLiteral("settings");
    }
    return {};
}

std::optional<KeepAwakePageSection> keepAwakePageSectionFromRaw(const QString& raw) {
    for (KeepAwakePageSection s : kKeepAwakePageSections)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

QString title(KeepAwakePageSection section) {
    switch (section) {
    case KeepAwakePageSection::overview: return QStringLiteral("Overview");
    case KeepAwakePageSection::aiSessions: return QStringLiteral("AI Sessions");
    case KeepAwakePageSection::automation: return QStringLiteral("Automation");
    case KeepAwakePageSection::settings: return QStringLiteral("Settings");
    }
    return {};
}

KeepAwakePageState& KeepAwakePageState::shared() {
    static KeepAwakePageState* state = new KeepAwakePageState;
    return *state;
}

void KeepAwakePageState::setDefaults(UserDefaults* defaults) {
    m_defaults = defaults;
    KeepAwakePageSection read = KeepAwakePageSection::overview;
    if (defaults)
        if (auto stored = keepAwakePageSectionFromRaw(defaults->value(QString::fromLatin1(kKey)).toString())) read = *stored;
    if (read != m_section) {
        m_section = read;
        Q_EMIT changed();
    }
}

void KeepAwakePageState::setSection(KeepAwakePageSection section) {
    if (section == m_section) return;
    m_section = section;
    if (m_defaults) m_defaults->setValue(QString::fromLatin1(kKey), rawValue(section));
    Q_EMIT changed();
}

} // namespace vantrel
