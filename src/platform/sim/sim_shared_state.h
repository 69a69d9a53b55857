#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// One JSON object in a file, shared by every process of a simulated Mac
// (app, command line, helper). Each access holds an flock on a lock file
// beside it, so a read-modify-write from one process never loses another's.
class SimSharedState {
public:
    explicit SimSharedState(QString filePath);

    // Reads, lets `change` modify, and writes back atomically, all under the
    // exclusive lock. A missing or unreadable file reads as an empty object.
    // False when the state could not be locked or written.
    bool update(const std::function<void(nlohmann::json& state)>& change);

    // The current state under a shared lock; an empty object when there is none.
    nlohmann::json read() const;

    const QString& filePath() const { return m_path; }

private:
    QString m_path;
    QString m_lockPath;
};

} // namespace vantrel
