#include "platform/apps/desktop_applications.h"

#include "platform/windows/ewmh_windows.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// The general value escapes of desktop entries: \s \n \t \r \\ (others kept).
QString unescapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == u's') out += u' ';
        else if (n == u'n') out += u'\n';
        else if (n == u't') out += u'\t';
        else if (n == u'r') out += u'\r';
        else if (n == u'\\') out += u'\\';
        else {
            out += c;
            out += n;
        }
    }
    return out;
}

QStringList defaultDataFolders() {
    QStringList folders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders << home;
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    for (const QString& d : (dirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dirs).split(u':', Qt::SkipEmptyParts))
        folders << d;
    return folders;
}

QString commandLine0(std::int32_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.read(4096);
    return QFileInfo(QString::fromLocal8Bit(all.left(all.indexOf('\0')))).fileName();
}

QString programOf(const DesktopEntry& entry) {
    const auto argv = splitExecLine(entry.exec, entry, {});
    if (!argv || argv->isEmpty()) return {};
    // "env VAR=x program": the program is the first word that is no assignment.
    qsizetype i = 0;
    if (QFileInfo(argv->at(0)).fileName() == QStringLiteral("env")) {
        i = 1;
        while (i < argv->size() && argv->at(i).contains(u'=')) ++i;
    }
    return i < argv->size() ? QFileInfo(argv->at(i)).fileName() : QString();
}

bool ownedByUs(std::int32_t pid) {
    struct stat info {};
    return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) == 0 && info.st_uid == ::getuid();
}

} // namespace

std::optional<QStringList> splitExecLine(const QString& exec, const DesktopEntry& entry, const QStringList& filesOrUrls) {
    // First the words, each with a mark of whether it was quoted.
    struct Word {
        QString text;
        bool quoted = false;
    };
    std::vector<Word> words;
    Word current;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current.text += exec[++i];
            } else {
                current.text += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) words.push_back(std::move(current));
            current = {};
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'"') {
            inQuotes = true;
            current.quoted = true;
        } else {
            current.text += c;
        }
    }
    if (inQuotes) return std::nullopt;
    if (inWord) words.push_back(std::move(current));

    QStringList argv;
    for (const Word& word : words) {
        if (word.quoted) {
            // Field codes have no meaning inside quotes.
            argv << word.text;
            continue;
        }
        const QString& w = word.text;
        if (w == QStringLiteral("%F") || w == QStringLiteral("%U")) {
            argv << filesOrUrls;
            continue;
        }
        if (w == QStringLiteral("%i")) {
            if (!entry.icon.isEmpty()) argv << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        QString out;
        bool dropWord = false;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] != u'%' || i + 1 == w.size()) {
                out += w[i];
                continue;
            }
            const QChar code = w[++i];
            switch (code.unicode()) {
            case '%': out += u'%'; break;
            case 'f':
            case 'u':
                if (filesOrUrls.isEmpty()) {
                    if (w.size() == 2) dropWord = true;
                } else {
                    out += filesOrUrls.front();
                }
                break;
            case 'c': out += entry.name; break;
            case 'k': out += entry.path; break;
            case 'F':
            case 'U':
            case 'i':
                return std::nullopt; // lists and the icon option stand alone
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                if (w.size() == 2) dropWord = true; // deprecated
                break;
            default:
                return std::nullopt;
            }
        }
        if (!dropWord) argv << out;
    }
    return argv;
}

std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    bool inMain = false;
    QString type;
    bool hidden = false;
    QString tryExec;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inMain = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QStringLiteral("Type")) type = value;
        else if (key == QStringLiteral("Name")) entry.name = value;
        else if (key == QStringLiteral("Icon")) entry.icon = value;
        else if (key == QStringLiteral("Exec")) entry.exec = value;
        else if (key == QStringLiteral("Path")) entry.workingFolder = value;
        else if (key == QStringLiteral("StartupWMClass")) entry.startupWMClass = value;
        else if (key == QStringLiteral("NoDisplay")) entry.noDisplay = value == QStringLiteral("true");
        else if (key == QStringLiteral("Hidden")) hidden = value == QStringLiteral("true");
        else if (key == QStringLiteral("TryExec")) tryExec = value;
    }
    if (type != QStringLiteral("Application") || hidden || entry.name.isEmpty()) return std::nullopt;
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty() && !QFileInfo(tryExec).isExecutable())
        return std::nullopt;
    return entry;
}

DesktopApplications::DesktopApplications(EwmhWindows* windows, QStringList dataFolders)
    : m_windows(windows), m_folders(dataFolders.isEmpty() ? defaultDataFolders() : std::move(dataFolders)) {
    if (m_windows) {
        for (const auto& app : m_windows->runningApplications()) m_known.emplace(app.pid, app);
        m_listToken = m_windows->addWindowListObserver([this] { onWindowListChanged(); });
        m_activationToken = m_windows->addActivationObserver([this](const RunningApplication& app) {
            const auto observers = m_activation;
            for (const auto& [token, observer] : observers) observer(app);
        });
    }
}

DesktopApplications::~DesktopApplications() {
    if (m_windows) {
        m_windows->removeWindowListObserver(m_listToken);
        m_windows->removeActivationObserver(m_activationToken);
    }
}

std::vector<std::pair<QString, qint64>> DesktopApplications::folderStamps() const {
    // Every entry file with its time and size: a file added, removed or
    // rewritten shows, whatever the folders' own times say.
    std::vector<std::pair<QString, qint64>> stamps;
    for (const QString& folder : m_folders) {
        QDirIterator it(folder + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            stamps.push_back({info.filePath(), info.lastModified().toMSecsSinceEpoch() * 1000003 + info.size()});
        }
    }
    return stamps;
}

std::vector<DesktopEntry> DesktopApplications::entries() const {
    // Read again only when a folder changed: every app lookup goes through here.
    auto stamps = folderStamps();
    if (m_scanned && stamps == m_stamps) return m_entries;
    m_stamps = std::move(stamps);
    m_scanned = true;
    std::vector<DesktopEntry> out;
    std::set<QString> seen;
    for (const QString& folder : m_folders) {
        const QString base = folder + QStringLiteral("/applications");
        QDirIterator it(base, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below applications/ with '/' as '-'.
            QString id = QDir(base).relativeFilePath(path);
            id.replace(u'/', u'-');
            id.chop(int(qstrlen(".desktop")));
            if (!seen.insert(id).second) continue;
            if (auto entry = readDesktopEntry(path, id)) out.push_back(std::move(*entry));
        }
    }
    m_entries = out;
    return out;
}

std::optional<DesktopEntry> DesktopApplications::entry(const QString& id) const {
    for (auto& e : entries())
        if (e.id == id) return e;
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopApplications::entryFor(std::int32_t pid, const QString& windowClass) const {
    const auto all = entries();
    if (!windowClass.isEmpty()) {
        for (const auto& e : all)
            if (e.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
        for (const auto& e : all)
            if (e.id.compare(windowClass, Qt::CaseInsensitive) == 0 || e.id.endsWith(u'.' + windowClass, Qt::CaseInsensitive))
                return e;
    }
    const QString program = commandLine0(pid);
    if (program.isEmpty()) return std::nullopt;
    for (const auto& e : all)
        if (programOf(e) == program) return e;
    return std::nullopt;
}

RunningApplication DesktopApplications::describe(std::int32_t pid, const QString& windowClass) const {
    RunningApplication app;
    app.pid = pid;
    if (const auto e = entryFor(pid, windowClass)) {
        app.name = e->name;
        app.bundleIdentifier = e->id;
    } else {
        app.name = windowClass.isEmpty() ? commandLine0(pid) : windowClass;
        app.bundleIdentifier = windowClass.toLower();
    }
    return app;
}

std::vector<RunningApplication> DesktopApplications::runningApplications() const {
    std::vector<RunningApplication> out;
    std::set<std::int32_t> seen;
    if (m_windows) {
        for (auto& app : m_windows->runningApplications()) {
            seen.insert(app.pid);
            out.push_back(std::move(app));
        }
    }
    // Windowless processes of this user that an entry names.
    std::map<QString, const DesktopEntry*> byProgram;
    const auto all = entries();
    for (const auto& e : all)
        if (const QString p = programOf(e); !p.isEmpty()) byProgram.emplace(p, &e);
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool ok = false;
        const std::int32_t pid = name.toInt(&ok);
        if (!ok || seen.count(pid) || !ownedByUs(pid)) continue;
        auto it = byProgram.find(commandLine0(pid));
        if (it == byProgram.end()) continue;
        RunningApplication app;
        app.pid = pid;
        app.name = it->second->name;
        app.bundleIdentifier = it->second->id;
        app.activationPolicy = ActivationPolicy::accessory;
        out.push_back(std::move(app));
    }
    return out;
}

std::optional<qint64> DesktopApplications::launch(const QString& id, const QStringList& filesOrUrls) {
    const auto e = entry(id);
    if (!e) return std::nullopt;
    const auto argv = splitExecLine(e->exec, *e, filesOrUrls);
    if (!argv || argv->isEmpty()) return std::nullopt;
    QProcess process;
    process.setProgram(argv->front());
    process.setArguments(argv->mid(1));
    if (!e->workingFolder.isEmpty()) process.setWorkingDirectory(e->workingFolder);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return std::nullopt;
    return pid;
}

bool DesktopApplications::activate(std::int32_t pid) {
    if (!m_windows) return false;
    for (const auto& w : m_windows->windows()) {
        if (w.pid == pid) {
            m_windows->activate(w.id); // front first: the newest on top
            return true;
        }
    }
    return false;
}

bool DesktopApplications::hide(std::int32_t pid) {
    return m_windows && m_windows->setAttributeValue(AXUIElement::application(pid), QStringLiteral("AXHidden"),
                                                     AXAttributeValue(true)) == AXError::success;
}

bool DesktopApplications::unhide(std::int32_t pid) {
    return m_windows && m_windows->setAttributeValue(AXUIElement::application(pid), QStringLiteral("AXHidden"),
                                                     AXAttributeValue(false)) == AXError::success;
}

bool DesktopApplications::quit(std::int32_t pid) { return m_windows && m_windows->terminate(pid); }

int DesktopApplications::addLaunchObserver(Observer observer) {
    const int token = m_nextToken++;
    m_launch.emplace(token, std::move(observer));
    return token;
}

int DesktopApplications::addQuitObserver(Observer observer) {
    const int token = m_nextToken++;
    m_quit.emplace(token, std::move(observer));
    return token;
}

int DesktopApplications::addActivationObserver(Observer observer) {
    const int token = m_nextToken++;
    m_activation.emplace(token, std::move(observer));
    return token;
}

void DesktopApplications::removeObserver(int token) {
    m_launch.erase(token);
    m_quit.erase(token);
    m_activation.erase(token);
}

void DesktopApplications::onWindowListChanged() {
    std::map<std::int32_t, RunningApplication> now;
    for (auto& app : m_windows->runningApplications()) now.emplace(app.pid, std::move(app));
    std::vector<RunningApplication> launched, quit;
    for (const auto& [pid, app] : now)
        if (!m_known.count(pid)) launched.push_back(app);
    for (const auto& [pid, app] : m_known)
        if (!now.count(pid)) quit.push_back(app);
    m_known = std::move(now);
    const auto launchObservers = m_launch;
    const auto quitObservers = m_quit;
    for (const auto& app : launched)
        for (const auto& [token, observer] : launchObservers) observer(app);
    for (const auto& app : quit)
        for (const auto& [token, observer] : quitObservers) observer(app);
}

} // namespace vantrel
