#include "platform/system/volumes.h"

#include "kit/base/json.h"

#include <QFile>
#include <QStorageInfo>
#include <nlohmann/json.hpp>
#include <sys/statvfs.h>

namespace vantrel {

namespace {

std::optional<VolumeReading> figures(const QString& folder) {
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return std::nullopt;
    VolumeReading r;
    r.total = std::int64_t(fs.f_blocks) * std::int64_t(fs.f_frsize);
    r.available = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    return r;
}

// The file system's label (from /dev/disk/by-label), if it has one.
std::optional<QString> labelOf(const QString& folder) {
    const QString name = QStorageInfo(folder).name();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

} // namespace

std::optional<VolumeReading> DesktopVolumes::read(const QString& folder) const {
    auto r = figures(folder);
    if (r) r->name = labelOf(folder);
    return r;
}

SimVolumes::SimVolumes(const nlohmann::json& section) : m_name(QStringLiteral("Macintosh HD")) {
    if (section.is_object() && section.contains("home") && section.at("home").is_object()) {
        QString name;
        if (json::read(section.at("home"), "name", name) && !name.isEmpty()) m_name = name;
    }
}

std::optional<VolumeReading> SimVolumes::read(const QString& folder) const {
    auto r = figures(folder);
    if (r) r->name = m_name;
    return r;
}

} // namespace vantrel
