#include "platform/core/plist_user_defaults.h"

#include "kit/base/checked_file.h"
#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Makes the rename that replaced the file survive a crash.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

PlistUserDefaults::PlistUserDefaults(QString filePath, MainLoop* loop, const Clock* clock)
    : m_path(std::move(filePath)), m_loop(loop), m_clock(clock), m_self(std::make_shared<PlistUserDefaults*>(this)) {
    if (!m_clock && m_loop) m_clock = &m_loop->clock();
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
}

PlistUserDefaults::~PlistUserDefaults() {
    std::lock_guard lock(m_mutex);
    if (m_dirty) writeLocked();
}

QString PlistUserDefaults::defaultPath(const QString& bundleIdentifier, const QString& configHome) {
    QString base = configHome;
    if (base.isEmpty()) base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
    return base + "/Vantrel/" + bundleIdentifier + ".plist";
}

// Read on first use, so constructing the defaults costs nothing at start-up.
void PlistUserDefaults::loadLocked() const {
    if (m_loaded) return;
    m_loaded = true;
    // Someone may have linked the file elsewhere (a dotfile manager): followed,
    // but only to a regular file of sane size.
    const auto read = readOutsideFile(m_path, kFileLimit, FollowLinks::yes);
    if (!read && read.error().problem == OutsideFileProblem::missing) return;
    if (read) {
        if (auto parsed = plist::parse(read.value()); parsed && parsed->typeId() == QMetaType::QVariantMap) {
            m_domain = parsed->toMap();
            return;
        }
    }
    const QString aside = unreadableCopyPath(m_path, m_clock->now(), QStringLiteral("plist"));
    if (QFile::rename(m_path, aside)) {
        m_setAside = aside;
        qWarning("Defaults file %s could not be read; set aside as %s", qPrintable(m_path), qPrintable(aside));
    } else {
        qWarning("Defaults file %s could not be read or set aside; starting empty", qPrintable(m_path));
    }
}

QVariant PlistUserDefaults::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_domain ? m_domain->value(key) : QVariant();
}

void PlistUserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        remove(key);
        return;
    }
    std::lock_guard lock(m_mutex);
    loadLocked();
    if (m_domain) {
        auto it = m_domain->constFind(key);
        if (it != m_domain->cend() && it.value() == value && it.value().typeId() == value.typeId()) return;
    } else {
        m_domain = QVariantMap();
    }
    m_domain->insert(key, value);
    changedLocked();
}

void PlistUserDefaults::remove(const QString& key) {
    std::lock_guard lock(m_mutex);
    loadLocked();
    if (!m_domain || !m_domain->contains(key)) return;
    m_domain->remove(key);
    changedLocked();
}

std::optional<QVariantMap> PlistUserDefaults::persistentDomain() const {
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_domain;
}

void PlistUserDefaults::setPersistentDomain(const QVariantMap& domain) {
    std::lock_guard lock(m_mutex);
    m_loaded = true;
    m_domain = domain;
    changedLocked();
}

void PlistUserDefaults::removePersistentDomain() {
    std::lock_guard lock(m_mutex);
    m_loaded = true;
    m_domain.reset();
    changedLocked();
}

void PlistUserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    if (m_dirty) writeLocked();
}

QString PlistUserDefaults::setAsidePath() const {
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_setAside;
}

bool PlistUserDefaults::lastWriteFailed() const {
    std::lock_guard lock(m_mutex);
    return m_writeFailed;
}

void PlistUserDefaults::changedLocked() {
    m_dirty = true;
    if (!m_loop) {
        writeLocked();
        return;
    }
    if (m_writePosted) return;
    m_writePosted = true;
    m_loop->post([weak = std::weak_ptr<PlistUserDefaults*>(m_self)] {
        auto self = weak.lock();
        if (!self) return;
        PlistUserDefaults* d = *self;
        std::lock_guard lock(d->m_mutex);
        d->m_writePosted = false;
        if (d->m_dirty) d->writeLocked();
    });
}

bool PlistUserDefaults::writeLocked() {
    const QFileInfo info(m_path);
    if (!m_domain) {
        // No domain at all: no file, so the next run reads "nothing stored".
        const bool ok = !info.exists() || QFile::remove(m_path);
        if (ok) syncFolder(info.absolutePath());
        m_dirty = !ok;
        m_writeFailed = !ok;
        return ok;
    }
    const QByteArray bytes = plist::toBinary(*m_domain);
    bool ok = !bytes.isEmpty() && QDir().mkpath(info.absolutePath());
    if (ok) {
        QSaveFile file(m_path);
        ok = file.open(QIODevice::WriteOnly);
        // Settings are the user's own business.
        if (ok) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = ok && file.write(bytes) == bytes.size() && file.commit();
    }
    if (ok) {
        syncFolder(info.absolutePath());
    } else {
        qWarning("Could not write defaults file %s", qPrintable(m_path));
    }
    m_dirty = !ok;
    m_writeFailed = !ok;
    return ok;
}

} // namespace vantrel
