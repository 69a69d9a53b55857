#include "tools/command_bar/bar/app_index.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/files/app_folders.h"
#include "platform/core/places.h"

#include <QCollator>
#include <QLocale>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <algorithm>

namespace vantrel {

AppIndex::AppIndex(MainLoop& loop, QStringList roots, QString finder, Executor background)
    : m_loop(&loop), m_roots(std::move(roots)), m_finder(std::move(finder)), m_background(std::move(background)),
      m_alive(std::make_shared<AppIndex*>(this)) {
    if (!m_background)
        m_background = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
}

AppIndex::~AppIndex() {
    if (m_alive) *m_alive = nullptr;
}

QStringList AppIndex::standardRoots(const Places& places) {
    return {places.resolveMacPath(QStringLiteral("/Applications")),
            places.resolveMacPath(QStringLiteral("/System/Applications")), places.path(Place::userApplications),
            places.resolveMacPath(QStringLiteral("/System/Library/CoreServices/Applications"))};
}

QString AppIndex::finderPath(const Places& places) {
    return places.resolveMacPath(QStringLiteral("/System/Library/CoreServices/Finder.app"));
}

QString AppIndex::displayName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    return name;
}

std::vector<AppIndex::App> AppIndex::scan(const QStringList& roots, const QString& finder) {
    std::vector<App> apps;
    QSet<QString> seen;
    auto add = [&](const QString& path) {
        const QFileInfo info(path);
        const QString resolved = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
        if (seen.contains(resolved)) return;
        seen.insert(resolved);
        apps.push_back(App{path, displayName(path), bundleIdentifierOfBundle(path)});
    };
    const auto isApp = [](const QString& name) { return QFileInfo(name).suffix() == QStringLiteral("app"); };
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    for (const QString& root : roots) {
        QDir dir(root);
        if (!dir.exists()) continue;
        for (const QString& entry : dir.entryList(filters, QDir::Unsorted)) {
            const QString path = dir.filePath(entry);
            if (isApp(entry)) {
                add(path);
                continue;
            }
            if (!QFileInfo(path).isDir()) continue;
            QDir sub(path);
            for (const QString& child : sub.entryList(filters, QDir::Unsorted))
                if (isApp(child)) add(sub.filePath(child));
        }
    }
    add(finder);
    // Finder's order: case-insensitive, numbers by value; the C locale knows neither.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const App& a, const App& b) { return collator.compare(a.name, b.name) < 0; });
    return apps;
}

void AppIndex::refreshIfNeeded() {
    const QDateTime now = m_loop->clock().now();
    if (m_readAt && m_readAt->msecsTo(now) < qint64(kMinimumInterval * 1000)) return;
    if (m_reading) return;
    m_reading = true;
    std::weak_ptr<AppIndex*> alive = m_alive;
    MainLoop* loop = m_loop;
    m_background([alive, loop, roots = m_roots, finder = m_finder] {
        auto apps = std::make_shared<std::vector<App>>(scan(roots, finder));
        loop->post([alive, loop, apps] {
            const auto owner = alive.lock();
            if (!owner || !*owner) return;
            AppIndex* self = *owner;
            self->m_apps = std::move(*apps);
            self->m_keywords.clear();
            for (const App& app : self->m_apps) self->m_keywords.push_back(keywords(app));
            self->m_readAt = loop->clock().now();
            self->m_reading = false;
        });
    });
}

QStringList AppIndex::keywords(const App& app) {
    static const QRegularExpression separators(QStringLiteral("[ -]+"));
    QStringList out;
    const QStringList words = app.name.split(separators, Qt::SkipEmptyParts);
    if (words.size() >= 2) {
        QString initials;
        for (const QString& w : words) initials += w.front();
        out << initials;
    }
    if (app.bundleID) {
        const QStringList pieces = app.bundleID->split(u'.', Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) out << pieces.last();
    }
    return out;
}

std::vector<VantrelCommand> AppIndex::commands(const std::function<void(const QString& url)>& open) const {
    std::vector<VantrelCommand> out;
    out.reserve(m_apps.size());
    for (std::size_t i = 0; i < m_apps.size(); ++i) {
        const App& app = m_apps[i];
        VantrelCommand c;
        c.id = QStringLiteral("app.") + (app.bundleID ? *app.bundleID : app.url);
        c.title = app.name;
        c.subtitle = QStringLiteral("Application");
        c.symbol = QStringLiteral("app");
        c.keywords = i < m_keywords.size() ? m_keywords[i] : keywords(app);
        c.onlyWhenSearched = true;
        c.appURL = app.url;
        c.run = [open, url = app.url] {
            if (open) open(url);
        };
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace vantrel
