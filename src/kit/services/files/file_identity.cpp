#include "kit/services/files/file_identity.h"

#include <QFile>
#include <sys/stat.h>

#include "kit/base/clock.h"
#include "kit/base/json.h"

namespace vantrel {

namespace {

double referenceSeconds(const struct timespec& time) {
    return double(time.tv_sec) - kReferenceDateOffset + double(time.tv_nsec) / 1e9;
}

std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashDate(std::size_t seed, const std::optional<double>& date) {
    if (!date) return mix(seed, 0);
    // -0.0 and 0.0 are equal, so they must hash alike.
    const double value = *date == 0 ? 0.0 : *date;
    return mix(mix(seed, 1), std::hash<double>{}(value));
}

bool sameDate(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

} // namespace

std::optional<FileIdentity> FileIdentity::read(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    FileIdentity identity;
    identity.fileNumber = std::uint64_t(info.st_ino);
    identity.modified = referenceSeconds(info.st_mtim);
    identity.statusChanged = referenceSeconds(info.st_ctim);
    return identity;
}

bool FileIdentity::stillMatches(const QString& path) const {
    const auto current = read(path);
    return current && current->fileNumber == fileNumber && sameDate(current->modified, modified);
}

bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.fileNumber == b.fileNumber && sameDate(a.modified, b.modified) &&
           sameDate(a.statusChanged, b.statusChanged);
}

std::size_t qHash(const FileIdentity& identity, std::size_t seed) noexcept {
    std::size_t h = mix(seed, std::hash<std::uint64_t>{}(identity.fileNumber));
    h = hashDate(h, identity.modified);
    return hashDate(h, identity.statusChanged);
}

void to_json(nlohmann::json& j, const FileIdentity& identity) {
    j = nlohmann::json::object();
    j["fileNumber"] = identity.fileNumber;
    json::writeOptional(j, "modified", identity.modified);
    json::writeOptional(j, "statusChanged", identity.statusChanged);
}

void from_json(const nlohmann::json& j, FileIdentity& identity) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a file identity must be an object", &j);
    const auto number = j.find("fileNumber");
    if (number == j.end() || !number->is_number_unsigned()) {
        throw nlohmann::json::type_error::create(302, "fileNumber must be an unsigned number", &j);
    }
    FileIdentity result;
    result.fileNumber = number->get<std::uint64_t>();
    for (auto [key, field] : {std::pair{"modified", &result.modified}, std::pair{"statusChanged", &result.statusChanged}}) {
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) continue;
        // A stored date of the wrong kind is a damaged record, not an absent date.
        if (!it->is_number()) throw nlohmann::json::type_error::create(302, "a date must be a number", &j);
        *field = it->get<double>();
    }
    identity = result;
}

} // namespace vantrel
