#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

// The identity of one file-system item: its file number (inode) and two
// dates in seconds since 2001-01-01. Recorded before the disk tools move an
// item and compared again before they touch it later, so an item replaced or
// changed meanwhile is left alone. Stored inside the disk tools' records as
// {"fileNumber", "modified", "statusChanged"}.
struct FileIdentity {
    std::uint64_t fileNumber = 0;
    std::optional<double> modified;
    std::optional<double> statusChanged;

    // The identity of the item at `path` itself (a link is not followed);
    // nothing when it cannot be read.
    static std::optional<FileIdentity> read(const QString& path);

    // True when the item at `path` is still the one recorded: it can be read,
    // the file numbers are equal and the modification dates agree. The
    // status-change date is recorded but not compared. Movers call this just
    // before they act.
    bool stillMatches(const QString& path) const;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b);
};

std::size_t qHash(const FileIdentity& identity, std::size_t seed = 0) noexcept;

// "fileNumber" is required; "modified" and "statusChanged" are left out when
// absent and read as absent when missing or null. Other keys are ignored.
void to_json(nlohmann::json& j, const FileIdentity& identity);
void from_json(const nlohmann::json& j, FileIdentity& identity);

} // namespace vantrel

template <>
struct std::hash<vantrel::FileIdentity> {
    std::size_t operator()(const vantrel::FileIdentity& identity) const noexcept {
        return vantrel::qHash(identity);
    }
};
