#pragma once

// The installed apps the Command Bar offers: a shallow walk of the
// Applications folders, at most once a minute, off the main thread.

#include "tools/command_bar/catalogue/vantrel_command.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;
class Places;

class AppIndex {
public:
    struct App {
        QString url; // the bundle path as found, links not resolved
        QString name;
        std::optional<QString> bundleID;
        bool operator==(const App&) const = default;
    };
    using Executor = std::function<void(std::function<void()>)>;
    static constexpr double kMinimumInterval = 60;

    // `roots`: the folders walked, in order; `finder`: the bundle always added.
    AppIndex(MainLoop& loop, QStringList roots, QString finder, Executor background = {});
    ~AppIndex();

    // The Mac's four app folders and Finder, as this machine places them.
    static QStringList standardRoots(const Places& places);
    static QString finderPath(const Places& places);
    AppIndex(const AppIndex&) = delete;
    AppIndex& operator=(const AppIndex&) = delete;

    const std::vector<App>& apps() const { return m_apps; }
    const std::optional<QDateTime>& readAt() const { return m_readAt; }
    bool isReading() const { return m_reading; }

    void refreshIfNeeded();
    static std::vector<App> scan(const QStringList& roots, const QString& finder);
    std::vector<VantrelCommand> commands(const std::function<void(const QString& url)>& open) const;
    static QStringList keywords(const App& app);
    // The name shown for a bundle: its file name without a trailing ".app".
    static QString displayName(const QString& path);

private:
    MainLoop* m_loop;
    QStringList m_roots;
    QString m_finder;
    Executor m_background;
    std::vector<App> m_apps;
    std::vector<QStringList> m_keywords; // per app, worked out once per walk
    std::optional<QDateTime> m_readAt;
    bool m_reading = false;
    std::shared_ptr<AppIndex*> m_alive;
};

} // namespace vantrel
