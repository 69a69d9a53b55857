#pragma once

#include <QString>
#include <map>

namespace vantrel {

class UserDefaults;

// How often each command was run, under "commandUsage" in the user
// defaults. Read once, written through on every change. Main thread only.
class CommandUsage {
public:
    static constexpr const char* kDefaultsKey = "commandUsage";

    explicit CommandUsage(UserDefaults& defaults);

    const std::map<QString, qint64>& counts();
    void record(const QString& id);
    void forget();
    // Older counts kept elsewhere; taken only when nothing at all is stored.
    void seed(const std::map<QString, qint64>& older);

private:
    void load();
    void write();

    UserDefaults& m_defaults;
    bool m_loaded = false;
    std::map<QString, qint64> m_counts;
};

} // namespace vantrel
