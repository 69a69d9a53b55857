#pragma once

#include "platform/windows/window_server.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class EwmhWindows;

// One application as a desktop entry describes it. Its desktop-file id
// without ".desktop" stands in for a bundle identifier.
struct DesktopEntry {
    QString id;          // "org.example.Editor"
    QString name;
    QString icon;
    QString exec;        // the Exec line, unescaped
    QString path;        // the .desktop file
    QString workingFolder;
    QString startupWMClass;
    bool noDisplay = false;
};

// Splits an Exec line into an argument vector by the desktop-entry rules
// (double quotes, with \" \` \$ \\ escaped inside them) and fills its field
// codes: %f %u one file or URL, %F %U all of them as separate arguments,
// %i the icon option, %c the name, %k the entry's file, %% a percent sign;
// the deprecated codes are dropped. Nothing for a line that breaks the rules
// (an unclosed quote, a list code inside a longer argument).
std::optional<QStringList> splitExecLine(const QString& exec, const DesktopEntry& entry, const QStringList& filesOrUrls);

// Reads one desktop entry file; nothing when it is no application entry or is hidden.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id);

// The applications of a Linux desktop: the desktop entries of the XDG data
// folders, running apps from /proc and the window manager, launching from an
// entry (never through a shell), and activating, hiding, showing and quitting
// an app through its windows. Main thread only.
class DesktopApplications {
public:
    // `dataFolders`: the XDG data folders, most important first; empty: from
    // $XDG_DATA_HOME and $XDG_DATA_DIRS.
    explicit DesktopApplications(EwmhWindows* windows, QStringList dataFolders = {});
    ~DesktopApplications();
    DesktopApplications(const DesktopApplications&) = delete;
    DesktopApplications& operator=(const DesktopApplications&) = delete;

    // Every application entry, by id; the first folder that has an id wins.
    std::vector<DesktopEntry> entries() const;
    std::optional<DesktopEntry> entry(const QString& id) const;
    // The entry a running process belongs to: by its window class, then by
    // the program it runs.
    std::optional<DesktopEntry> entryFor(std::int32_t pid, const QString& windowClass) const;
    // The app a process is, named by its entry (else its window class or command).
    RunningApplication describe(std::int32_t pid, const QString& windowClass) const;

    // Apps with windows, then this user's processes that match an entry (no
    // window: "accessory").
    std::vector<RunningApplication> runningApplications() const;

    // Starts the entry's program with the files or URLs; its process id, or
    // nothing when it could not start.
    std::optional<qint64> launch(const QString& id, const QStringList& filesOrUrls = {});
    // Raises the app's newest window.
    bool activate(std::int32_t pid);
    // Minimises every window of the app / restores them.
    bool hide(std::int32_t pid);
    bool unhide(std::int32_t pid);
    // Asks the app to close its windows, as a person would; never forced.
    bool quit(std::int32_t pid);

    // An app came up (its first window) or went away; told on the main loop.
    using Observer = std::function<void(const RunningApplication&)>;
    int addLaunchObserver(Observer observer);
    int addQuitObserver(Observer observer);
    int addActivationObserver(Observer observer);
    void removeObserver(int token);

private:
    void onWindowListChanged();
    // The folders scanned, with their modification times when scanned.
    std::vector<std::pair<QString, qint64>> folderStamps() const;

    mutable std::vector<DesktopEntry> m_entries;
    mutable std::vector<std::pair<QString, qint64>> m_stamps;
    mutable bool m_scanned = false;

    EwmhWindows* m_windows;
    QStringList m_folders;
    int m_listToken = 0;
    std::uint64_t m_activationToken = 0;
    std::map<std::int32_t, RunningApplication> m_known;
    std::map<int, Observer> m_launch, m_quit, m_activation;
    int m_nextToken = 1;
};

} // namespace vantrel
