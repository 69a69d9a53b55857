#pragma once

#include "platform/core/user_defaults.h"

#include <QString>
#include <memory>
#include <mutex>

namespace vantrel {

class Clock;
class MainLoop;

// The app's defaults domain on disk: a binary property list (XML is read too),
// written atomically. With a main loop, a burst of changes becomes one write
// posted to the loop; without one, every change is written at once.
// A file that cannot be read is set aside under a dated name and the domain
// starts empty.
class PlistUserDefaults final : public UserDefaults {
public:
    // A defaults domain larger than this is no settings file of ours.
    static constexpr qint64 kFileLimit = 16 * 1024 * 1024;

    // `clock` dates a set-aside file; the loop's clock (or the system clock) when null.
    explicit PlistUserDefaults(QString filePath, MainLoop* loop = nullptr, const Clock* clock = nullptr);
    ~PlistUserDefaults() override;
    PlistUserDefaults(const PlistUserDefaults&) = delete;
    PlistUserDefaults& operator=(const PlistUserDefaults&) = delete;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    std::optional<QVariantMap> persistentDomain() const override;
    void setPersistentDomain(const QVariantMap& domain) override;
    void removePersistentDomain() override;
    void synchronize() override;

    const QString& filePath() const { return m_path; }
    // Where an unreadable file was moved on load; empty when that did not happen.
    QString setAsidePath() const;
    // True when the last write to disk failed (the change stays pending and is retried).
    bool lastWriteFailed() const;

    // The path of the domain for `bundleIdentifier` under `configHome`
    // ($XDG_CONFIG_HOME when empty).
    static QString defaultPath(const QString& bundleIdentifier, const QString& configHome = {});

private:
    void loadLocked() const;
    void changedLocked();
    bool writeLocked();

    QString m_path;
    MainLoop* m_loop;
    const Clock* m_clock;
    std::unique_ptr<Clock> m_ownClock;

    mutable std::recursive_mutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::optional<QVariantMap> m_domain;
    mutable QString m_setAside;
    bool m_dirty = false;
    bool m_writePosted = false;
    bool m_writeFailed = false;
    // Lets a posted write notice the object is gone.
    std::shared_ptr<PlistUserDefaults*> m_self;
};

} // namespace vantrel
