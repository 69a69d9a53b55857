#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace vantrel {

// The app's defaults domain: string keys to property-list values
// (QString, bool, qint64, double, QDateTime, QByteArray, QVariantList, QVariantMap).
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // The whole domain, or nothing when nothing has ever been stored.
    virtual std::optional<QVariantMap> persistentDomain() const = 0;
    virtual void setPersistentDomain(const QVariantMap& domain) = 0;
    virtual void removePersistentDomain() = 0;

    // Writes pending changes to disk now (no-op in memory).
    virtual void synchronize() = 0;

    // Typed conveniences over value().
    QByteArray data(const QString& key) const;
    QString string(const QString& key) const;
    bool boolValue(const QString& key, bool fallback = false) const;
    qint64 integer(const QString& key, qint64 fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0) const;
    bool contains(const QString& key) const { return value(key).isValid(); }
};

// Defaults kept in memory only: tests and the command-line mode's scratch use.
class MemoryUserDefaults final : public UserDefaults {
public:
    MemoryUserDefaults() = default;
    explicit MemoryUserDefaults(QVariantMap domain) : m_domain(std::move(domain)) {}

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    std::optional<QVariantMap> persistentDomain() const override { return m_domain; }
    void setPersistentDomain(const QVariantMap& domain) override { m_domain = domain; }
    void removePersistentDomain() override { m_domain.reset(); }
    void synchronize() override {}

    int writeCount() const { return m_writes; }

private:
    std::optional<QVariantMap> m_domain;
    int m_writes = 0;
};

} // namespace vantrel
