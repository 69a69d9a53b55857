#include "tools/color_picker/picking/contrast_state.h"

namespace vantrel {

QString rawValue(ContrastTarget target) {
    switch (target) {
    case ContrastTarget::aaLarge: return QStringLiteral("aaLarge");
    case ContrastTarget::aaNormal: return QStringLiteral("aaNormal");
    case ContrastTarget::aaaNormal: return QStringLiteral("aaaNormal");
    }
    return {};
}

std::optional<ContrastTarget> contrastTargetFromRaw(const QString& raw) {
    for (ContrastTarget t : kContrastTargets)
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

double ratio(ContrastTarget target) {
    switch (target) {
    case ContrastTarget::aaLarge: return 3.0;
    case ContrastTarget::aaNormal: return 4.5;
    case ContrastTarget::aaaNormal: return 7.0;
    }
    return 4.5;
}

QString title(ContrastTarget target) {
    switch (target) {
    case ContrastTarget::aaLarge: return QStringLiteral("AA Large Text (3:1)");
    case ContrastTarget::aaNormal: return QStringLiteral("AA Text (4.5:1)");
    case ContrastTarget::aaaNormal: return QStringLiteral("AAA Text (7:1)");
    }
    return {};
}

ContrastState::ContrastState(QObject* parent) : QObject(parent) {}

bool ContrastState::write(ColorValue& field, const ColorValue& value) {
    if (field == value)
        return false;
    field = value;
    Q_EMIT changed();
    return true;
}

void ContrastState::setText(const ColorValue& color) { write(m_text, color); }
void ContrastState::setBackground(const ColorValue& color) { write(m_background, color); }
void ContrastState::setUnderlying(const ColorValue& color) { write(m_underlying, color); }

void ContrastState::setTarget(ContrastTarget target) {
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT changed();
}

} // namespace vantrel
