// Actions that cannot simply be undone: a preview first, and the work only
// when the agent comes back with the confirm token the preview carried. The
// token is bound to what the preview showed, so a basket or an app that
// changed in between gets a fresh preview, never an action on unseen items.

#include "automation/catalog/automation_catalog.h"

#include "model/directory/tool_directory.h"
#include "automation/consent/agent_access_store.h"
#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "kit/services/files/format_bytes.h"
#include "platform/windows/window_server.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringList>

namespace vantrel {

using json::Json;

struct AutomationCatalog::Target {
    QString id;
    QString preview;
    QString binding; // the arguments text and a digest of what the preview showed
    std::vector<BasketItem> items;
    std::optional<RunningApplication> app;
};

namespace {

const QString kMoveBasket = QStringLiteral("move_basket_to_trash");
const QString kQuitApp = QStringLiteral("quit_app");

QString lastPathComponent(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> appArgument(const Json& arguments) {
    if (auto it = arguments.find("app"); it != arguments.end() && it->is_string()) return it->get<QString>();
    return std::nullopt;
}

Json failure(const QString& error) { return Json{{"ok", false}, {"error", error}}; }

} // namespace

QString AutomationCatalog::emptyActionText(const QString& id) {
    if (id == kMoveBasket) return QStringLiteral("Disk Cleanup's basket is empty.");
    if (id == kQuitApp) return QStringLiteral("No running app by that name or bundle ID.");
    return QStringLiteral("Nothing to do.");
}

std::optional<RunningApplication> AutomationCatalog::runningApp(const std::optional<QString>& name) const {
    if (!name || name->isEmpty() || !m_sources.workspace.windowServer) return std::nullopt;
    const WindowServer& workspace = *m_sources.workspace.windowServer;
    const std::int32_t self = workspace.currentProcessId();
    std::vector<RunningApplication> candidates;
    for (const auto& app : workspace.runningApplications())
        if (app.activationPolicy == ActivationPolicy::regular && app.pid != self) candidates.push_back(app);
    // A bundle identifier is exact and outranks a name.
    for (const auto& app : candidates)
        if (app.bundleIdentifier == *name) return app;
    const QString folded = name->toCaseFolded();
    for (const auto& app : candidates)
        if (!app.name.isEmpty() && app.name.toCaseFolded() == folded) return app;
    return std::nullopt;
}

std::optional<AutomationCatalog::Target> AutomationCatalog::target(const QString& id, const Json& arguments) const {
    Target t;
    t.id = id;
    if (id == kMoveBasket && m_sources.basket.isSet()) {
        t.items = m_sources.basket.items();
        if (t.items.empty()) return std::nullopt;
        std::int64_t total = 0;
        QStringList names;
        QByteArray state;
        for (std::size_t i = 0; i < t.items.size(); ++i) {
            const auto& item = t.items[i];
            total += item.bytes;
            if (i < 8) names << lastPathComponent(item.url.toLocalFile());
            state += item.url.toLocalFile().toUtf8() + '\0' + QByteArray::number(qint64(item.bytes)) + '\n';
        }
        t.preview = QStringLiteral("Move ") + QString::number(t.items.size()) + QStringLiteral(" items (") +
                    formatBytes(double(total), 1000) + QStringLiteral(") to the Trash: ") +
                    names.join(QStringLiteral(", ")) + (t.items.size() >= 9 ? QStringLiteral(", \u2026") : QString()) +
                    QStringLiteral(". The space comes back when the Trash is emptied.");
        t.binding = argumentsText(arguments) + u'\n' + digest(state);
        return t;
    }
    if (id == kQuitApp) {
        t.app = runningApp(appArgument(arguments));
        if (!t.app) return std::nullopt;
        const QString name = t.app->name.isEmpty() ? QStringLiteral("the app") : t.app->name;
        t.preview = QStringLiteral("Quit ") + name + QStringLiteral(". It may ask to save changes first; it's never forced.");
        const QByteArray state = QByteArray::number(t.app->pid) + '\0' + t.app->bundleIdentifier.toUtf8() + '\0' +
                                 t.app->name.toUtf8();
        t.binding = argumentsText(arguments) + u'\n' + digest(state);
        return t;
    }
    return std::nullopt;
}

std::optional<QString> AutomationCatalog::preview(const QString& id, const Json& arguments) const {
    if (auto t = target(id, arguments)) return t->preview;
    return std::nullopt;
}

void AutomationCatalog::runDestructive(const AutomationRunRequest& request, const Json& arguments, const Typed& entry,
                                       Done done) {
    if (!m_access.settings().allowsDestructive) {
        logAction(request.client, entry.id, false);
        return done(failure(refusalText(AgentAccessSettings::allowsDestructiveTitle())));
    }
    const auto t = target(entry.id, arguments);
    // Nothing to act on: a token that came along stays pending.
    if (!t) return done(failure(emptyActionText(entry.id)));

    if (request.confirm) {
        auto& pending = m_access.pending();
        auto it = pending.find(*request.confirm);
        if (it != pending.end()) {
            const PendingConfirmation presented = it->second;
            pending.erase(it); // used up now, whatever follows
            if (presented.expires > m_loop.clock().now() && presented.action == entry.id &&
                presented.arguments == t->binding && presented.client == request.client) {
                logAction(request.client, t->preview, true);
                return perform(*t, std::move(done));
            }
        }
    }
    const QString token = m_access.issueConfirmToken(entry.id, t->binding, request.client);
    done(Json{{"ok", false},
              {"needsConfirmation", true},
              {"preview", t->preview},
              {"confirm", token},
              {"how", "Show the preview to the user. Only if they agree, call again with the same action and arguments "
                      "and this confirm token (valid for 2 minutes, once)."}});
}

void AutomationCatalog::perform(const Target& t, Done done) {
    if (t.id == kMoveBasket) {
        std::weak_ptr<bool> alive = m_alive;
        m_sources.basket.moveToTrash(t.items, [this, alive, items = t.items, done] {
            if (alive.expired()) return done(failure(emptyActionText(kMoveBasket)));
            const auto after = m_sources.basket.items ? m_sources.basket.items() : std::vector<BasketItem>{};
            // Counted from the items handed over, so items added meanwhile
            // show in what is left and never make the moved count wrong.
            QSet<QString> left;
            for (const auto& item : after) left.insert(item.url.toLocalFile());
            std::int64_t moved = 0;
            for (const auto& item : items)
                if (!left.contains(item.url.toLocalFile())) ++moved;
            done(Json{{"ok", true},
                      {"result", {{"moved", moved}, {"left_in_basket", std::int64_t(after.size())}}}});
        });
        return;
    }
    if (t.id == kQuitApp && t.app) {
        const bool accepted = m_sources.workspace.requestQuit && m_sources.workspace.requestQuit(*t.app);
        return done(Json{{"ok", true}, {"result", {{"asked_to_quit", t.app->name}, {"accepted", accepted}}}});
    }
    done(failure(emptyActionText(t.id)));
}

} // namespace vantrel
