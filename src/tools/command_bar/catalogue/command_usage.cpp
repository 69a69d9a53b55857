#include "tools/command_bar/catalogue/command_usage.h"

#include "platform/core/user_defaults.h"

#include <QVariantMap>
#include <limits>
#include <optional>

namespace vantrel {

namespace {

std::optional<qint64> integerValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const auto n = value.toULongLong();
        if (n > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(n);
    }
    default: return std::nullopt;
    }
}

} // namespace

CommandUsage::CommandUsage(UserDefaults& defaults) : m_defaults(defaults) {}

void CommandUsage::load() {
    if (m_loaded) return;
    m_loaded = true;
    const QVariant stored = m_defaults.value(QString::fromLatin1(kDefaultsKey));
    if (stored.typeId() != QMetaType::QVariantMap) return;
    // A value that is not a whole number is dropped on its own.
    const QVariantMap map = stored.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (auto n = integerValue(it.value())) m_counts[it.key()] = *n;
}

void CommandUsage::write() {
    QVariantMap map;
    for (const auto& [id, count] : m_counts) map.insert(id, count);
    m_defaults.setValue(QString::fromLatin1(kDefaultsKey), map);
}

const std::map<QString, qint64>& CommandUsage::counts() {
    load();
    return m_counts;
}

void CommandUsage::record(const QString& id) {
    load();
    ++m_counts[id];
    write();
}

void CommandUsage::forget() {
    m_loaded = true;
    m_counts.clear();
    write();
}

void CommandUsage::seed(const std::map<QString, qint64>& older) {
    if (older.empty() || m_defaults.value(QString::fromLatin1(kDefaultsKey)).isValid()) return;
    m_loaded = true;
    m_counts = older;
    write();
}

} // namespace vantrel
