#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>

namespace vantrel {

// A folder no other user can tamper with, held by its descriptor: opened one
// component at a time from a trusted base, never through a symbolic link,
// every folder on the way owned by a trusted user and writable by nobody
// else. Every file inside is reached relative to the descriptor.
class RootDirectory {
public:
    struct Trust {
        std::set<std::uint32_t> owners;
        bool allowsStickyShared = false;
    };
    struct Failure {
        enum class Kind { badName, missing, link, notDirectory, wrongOwner, writableByOthers };
        Kind kind;
        QString component;
        bool operator==(const Failure&) const = default;
    };

    // `base` is "/" on the machine; the simulated Mac walks from its root.
    static std::variant<std::unique_ptr<RootDirectory>, Failure> open(const QString& base, const QStringList& components,
                                                                       const std::map<QString, int>& createModes,
                                                                       const Trust& trust);
    static bool isValidName(const QString& name);

    ~RootDirectory();
    RootDirectory(const RootDirectory&) = delete;
    RootDirectory& operator=(const RootDirectory&) = delete;

    const QString& path() const { return m_path; }
    bool contains(const QString& name) const;
    std::optional<QByteArray> read(const QString& name, qint64 maxBytes) const;
    bool write(const QString& name, const QByteArray& data, int mode);
    // 0 on success, else the system error number.
    int remove(const QString& name);

private:
    RootDirectory(QString path, Trust trust, int fd) : m_path(std::move(path)), m_trust(std::move(trust)), m_fd(fd) {}
    QString m_path;
    Trust m_trust;
    int m_fd;
};

} // namespace vantrel
