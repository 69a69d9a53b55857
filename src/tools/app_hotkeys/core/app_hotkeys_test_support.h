#pragma once

// Fixture app bundles: real folders with Contents/Info.plist.

#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

namespace vantrel::testing {

inline QString makeBundle(const QString& path, const QString& bundleID) {
    QDir().mkpath(path + QStringLiteral("/Contents"));
    QFile file(path + QStringLiteral("/Contents/Info.plist"));
    if (file.open(QIODevice::WriteOnly)) {
        QVariantMap info;
        if (!bundleID.isEmpty()) info.insert(QStringLiteral("CFBundleIdentifier"), bundleID);
        file.write(plist::toXml(info));
    }
    return path;
}

} // namespace vantrel::testing
