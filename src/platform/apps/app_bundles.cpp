#include "platform/apps/app_bundles.h"

#include "kit/base/checked_file.h"
#include "platform/core/property_list.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace vantrel {

namespace {
// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr qint64 kInfoListLimit = 1024 * 1024;
} // namespace

std::optional<AppBundleInfo> readAppBundle(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) return std::nullopt;
    const auto bytes = readOutsideFile(path + QStringLiteral("/Contents/Info.plist"), kInfoListLimit, FollowLinks::yes);
    if (!bytes) return std::nullopt;
    const auto list = plist::parse(bytes.value());
    if (!list || list->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap info = list->toMap();
    const QVariant identifier = info.value(QStringLiteral("CFBundleIdentifier"));
    if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty()) return std::nullopt;
    AppBundleInfo out;
    out.bundleIdentifier = identifier.toString();
    const QVariant name = info.value(QStringLiteral("CFBundleName"));
    if (name.typeId() == QMetaType::QString) out.name = name.toString();
    return out;
}

QString standardizedPath(const QString& path) {
    if (path.isEmpty()) return path;
    return QDir::cleanPath(path);
}

} // namespace vantrel
