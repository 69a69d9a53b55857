#include "kit/services/files/app_folders.h"

#include "kit/base/checked_file.h"

#include "kit/base/safe_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/core/places.h"
#include "platform/core/property_list.h"

#ifndef VANTREL_BUNDLE_ID
#define VANTREL_BUNDLE_ID "com.vantrel.Vantrel"
#endif

namespace vantrel {

namespace {


QStringList folderComponents(const std::optional<QString>& bundleID, const QString& releaseBundleID) {
    if (bundleID && *bundleID == releaseBundleID) return {QStringLiteral("Vantrel")};
    return {QStringLiteral("Vantrel Test Copies"), AppFolders::safeName(bundleID.value_or(QString()))};
}

QString joined(QString folder, const QStringList& components) {
    for (const QString& component : components) folder += QLatin1Char('/') + component;
    return QDir::cleanPath(folder);
}

} // namespace

AppFolders::AppFolders(const Places& places, std::optional<QString> bundleID, const QString& releaseBundleID)
    : m_bundleID(std::move(bundleID)) {
    const QStringList components = folderComponents(m_bundleID, releaseBundleID);
    m_applicationSupport = joined(places.path(Place::applicationSupport), components);
    m_logs = joined(places.path(Place::logs), components);
    m_caches = joined(places.path(Place::caches), components);
}

QString AppFolders::releaseBundleIdentifier() { return QStringLiteral(VANTREL_BUNDLE_ID); }

std::optional<QString> AppFolders::detectBundleID(const std::optional<QString>& mainBundleID,
                                                  const QString& executablePath) {
    if (mainBundleID && !mainBundleID->isEmpty()) return mainBundleID;
    if (executablePath.isEmpty()) return std::nullopt;
    return enclosingAppBundleID(executablePath);
}

QString AppFolders::safeName(const QString& text) { return vantrel::safeName(text); }

std::optional<QString> AppFolders::enclosingAppBundleID(const QString& executablePath) {
    const QString resolved = QFileInfo(executablePath).canonicalFilePath();
    if (resolved.isEmpty()) return std::nullopt;
    QStringList parts = resolved.split(QLatin1Char('/'));
    if (parts.size() < 4) return std::nullopt;
    parts.resize(parts.size() - 3);
    const QString bundle = parts.join(QLatin1Char('/'));
    if (QFileInfo(bundle).suffix() != QLatin1String("app")) return std::nullopt;
    return bundleIdentifierOfBundle(bundle);
}

std::optional<QString> bundleIdentifierOfBundle(const QString& bundlePath) {
    // Info.plist files are small; anything huge, or no file at all, is not one.
    constexpr qint64 kInfoPlistLimit = 16 * 1024 * 1024;
    const auto read = readOutsideFile(bundlePath + QStringLiteral("/Contents/Info.plist"), kInfoPlistLimit, FollowLinks::yes);
    if (!read) return std::nullopt;
    const auto parsed = plist::parse(read.value());
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant id = parsed->toMap().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = id.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> AppFolders::ownMenuBarItemName(const QString& windowTitle) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"Vantrel Menu Bar Stats", "Menu Bar Stats"},
        {"Vantrel Audio Switcher", "Audio Control"},
        {"Vantrel Display Control", "Display Control"},
        {"VantrelCalendar", "Menu Bar Calendar"},
        {"VantrelClock-", "Menu Bar Calendar: Clock"},
    };
    for (const auto& [prefix, name] : kNames) {
        if (windowTitle.startsWith(QLatin1String(prefix))) return QString::fromLatin1(name);
    }
    return std::nullopt;
}

} // namespace vantrel
