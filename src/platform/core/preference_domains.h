#pragma once

#include <QString>
#include <QVariant>

namespace vantrel {

// Other programs' preference domains (the system's trackpad settings and the
// like), read only.
class PreferenceDomains {
public:
    virtual ~PreferenceDomains() = default;
    // The key's value after synchronising the domain from disk; invalid when
    // the domain or the key is missing. Integers read as qlonglong, booleans as bool.
    virtual QVariant value(const QString& domain, const QString& key) = 0;
};

} // namespace vantrel
