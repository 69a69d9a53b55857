#include "platform/core/xdg_places.h"

#include <QDir>
#include <pwd.h>
#include <unistd.h>

namespace vantrel {

namespace {

// The XDG rules: an unset, empty or relative value means the default.
QString xdgFolder(const QProcessEnvironment& env, const char* name, const QString& fallback) {
    const QString value = env.value(QString::fromLatin1(name));
    return (!value.isEmpty() && QDir::isAbsolutePath(value)) ? QDir::cleanPath(value) : fallback;
}

QString loginName(const QProcessEnvironment& env) {
    QString name = env.value("USER");
    if (name.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name;
}

// Joins `rest` ("" or "a/b") below `base`.
QString below(const QString& base, const QString& rest) { return rest.isEmpty() ? base : base + '/' + rest; }

// When `path` is `prefix` or lies below it, the part after it (without the slash).
bool strip(const QString& path, const QString& prefix, QString& rest) {
    if (path == prefix) {
        rest.clear();
        return true;
    }
    if (path.startsWith(prefix + '/')) {
        rest = path.mid(prefix.size() + 1);
        return true;
    }
    return false;
}

// Top-level folders of a Mac with no Linux counterpart.
const char* const kMacOnlyRoots[] = {"Applications", "Library", "System", "Users", "Volumes", "Network"};

} // namespace

XdgPlaces::XdgPlaces(QString simulatedRoot, const QProcessEnvironment& env) : m_root(QDir::cleanPath(simulatedRoot)) {
    m_home = env.value("HOME");
    if (m_home.isEmpty() || !QDir::isAbsolutePath(m_home)) m_home = QDir::homePath();
    m_home = QDir::cleanPath(m_home);
    m_userName = loginName(env);
    m_data = xdgFolder(env, "XDG_DATA_HOME", m_home + "/.local/share");
    m_config = xdgFolder(env, "XDG_CONFIG_HOME", m_home + "/.config");
    m_cache = xdgFolder(env, "XDG_CACHE_HOME", m_home + "/.cache");
    m_state = xdgFolder(env, "XDG_STATE_HOME", m_home + "/.local/state");
    // Without a runtime folder, a private folder under the caches stands in.
    m_runtime = xdgFolder(env, "XDG_RUNTIME_DIR", m_cache + "/vantrel-runtime");
}

QString XdgPlaces::path(Place place) const {
    switch (place) {
    case Place::home: return m_home;
    case Place::applicationSupport: return m_data;
    case Place::caches: return m_cache;
    case Place::logs: return m_state;
    case Place::preferences: return m_config;
    case Place::trash: return m_data + "/Trash/files";
    case Place::userLibrary: return m_root + "/home/Library";
    case Place::applications: return m_root + "/Applications";
    case Place::userApplications: return m_root + "/home/Applications";
    case Place::systemLibrary: return m_root + "/Library";
    case Place::desktop: return m_home + "/Desktop";
    case Place::documents: return m_home + "/Documents";
    case Place::downloads: return m_home + "/Downloads";
    case Place::pictures: return m_home + "/Pictures";
    case Place::movies: return m_home + "/Videos";
    case Place::music: return m_home + "/Music";
    case Place::runtime: return m_runtime;
    }
    return {};
}

QString XdgPlaces::resolveMacPath(const QString& macPath) const {
    if (macPath.isEmpty()) return {};
    QString homeRest;
    bool inHome = false;
    QString cleaned;
    if (macPath == "~" || macPath.startsWith("~/")) {
        // ".." is folded before mapping, so "~/Library/../../x" cannot climb out of a place unseen.
        homeRest = QDir::cleanPath(macPath.mid(2));
        if (homeRest == ".") homeRest.clear();
        if (homeRest == ".." || homeRest.startsWith("../")) return QDir::cleanPath(m_home + '/' + homeRest);
        inHome = true;
    } else if (!macPath.startsWith('/')) {
        return macPath;
    } else {
        cleaned = QDir::cleanPath(macPath);
        if (!m_userName.isEmpty() && strip(cleaned, "/Users/" + m_userName, homeRest)) inHome = true;
    }

    if (inHome) {
        struct Mapping {
            const char* macFolder;
            QString folder;
        };
        const Mapping mappings[] = {
            {"Library/Application Support", m_data},
            {"Library/Caches", m_cache},
            {"Library/Logs", m_state},
            {"Library/Preferences", m_config},
            {".Trash", path(Place::trash)},
            {"Library", path(Place::userLibrary)},
            {"Applications", path(Place::userApplications)},
            {"Movies", path(Place::movies)},
        };
        QString rest;
        for (const Mapping& m : mappings) {
            if (strip(homeRest, QString::fromLatin1(m.macFolder), rest)) return below(m.folder, rest);
        }
        return below(m_home, homeRest);
    }

    for (const char* root : kMacOnlyRoots) {
        QString rest;
        if (strip(cleaned, '/' + QString::fromLatin1(root), rest)) return below(m_root + '/' + root, rest);
    }
    // Everything else (/tmp, /usr/bin …) is the same place here.
    return cleaned;
}

} // namespace vantrel
