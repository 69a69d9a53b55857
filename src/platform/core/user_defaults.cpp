#include "platform/core/user_defaults.h"

namespace vantrel {

QByteArray UserDefaults::data(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    // Older stores or hand-edited files may hold the JSON as text.
    if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
    return {};
}

QString UserDefaults::string(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool UserDefaults::boolValue(const QString& key, bool fallback) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: return v.toDouble() != 0;
    case QMetaType::QString: {
        const QString s = v.toString().toLower();
        if (s == "yes" || s == "true" || s == "1") return true;
        if (s == "no" || s == "false" || s == "0") return false;
        return fallback;
    }
    default: return fallback;
    }
}

qint64 UserDefaults::integer(const QString& key, qint64 fallback) const {
    bool ok = false;
    const qint64 n = value(key).toLongLong(&ok);
    return ok ? n : fallback;
}

double UserDefaults::doubleValue(const QString& key, double fallback) const {
    bool ok = false;
    const double n = value(key).toDouble(&ok);
    return ok ? n : fallback;
}

QVariant MemoryUserDefaults::value(const QString& key) const {
    return m_domain ? m_domain->value(key) : QVariant();
}

void MemoryUserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!m_domain) m_domain = QVariantMap();
    m_domain->insert(key, value);
    ++m_writes;
}

void MemoryUserDefaults::remove(const QString& key) {
    if (m_domain) m_domain->remove(key);
    ++m_writes;
}

} // namespace vantrel
