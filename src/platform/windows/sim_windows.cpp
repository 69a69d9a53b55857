#include "platform/windows/sim_windows.h"

#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/base/main_loop.h"

#include <QCoreApplication>
#include <algorithm>
#include <set>

namespace vantrel {

struct SimWindows::Node {
    std::uint64_t id = 0;
    std::int32_t pid = 0;
    std::uint64_t parent = 0; // 0: the app itself
    bool isWindow = false;
    QString role;
    std::optional<QString> subrole;
    QString title;
    QRectF frame;
    bool minimized = false;
    std::optional<double> alpha;
    std::optional<bool> fullScreen;
    QSizeF minSize{0, 0};
    QSizeF maxSize{1e6, 1e6};
    bool movable = true;
    bool resizable = true;
    bool keepsLargerSize = false;
    bool reportsWindowNumber = true;
    std::uint32_t number = 0;
    bool exposesWindow = true;
    bool parentReadable = true;
    std::vector<std::uint64_t> children;
    std::map<QString, std::optional<AXAttributeValue>> overrides;
    std::optional<bool> edited;       // windows: what the close button's AXEdited reads
    std::uint64_t closeButton = 0;    // windows: their close button, outside the children
    bool isCloseButton = false;
};

struct SimWindows::App {
    AppSpec setup;
    std::vector<std::uint64_t> windows; // the app's own order, front first
    std::uint64_t focused = 0;
    std::uint64_t main = 0;
    std::map<QString, std::optional<AXAttributeValue>> overrides;
};

class SimAXObserver final : public AXObserver {
public:
    SimAXObserver(SimWindows& sim, std::int32_t pid, AXObserverCallback callback)
        : m_sim(sim), m_alive(sim.m_alive), m_pid(pid), m_callback(std::move(callback)) {}

    AXError addNotification(const AXUIElement& element, const QString& notification) override {
        if (m_alive.expired()) return AXError::invalidUIElement;
        if (element.processId() != m_pid) return AXError::illegalArgument;
        const bool exists = element.kind() == AXUIElement::Kind::application ? m_sim.app(m_pid) != nullptr
                                                                           : m_sim.node(element) != nullptr;
        if (!exists) return AXError::invalidUIElement;
        m_registrations.insert({element.kind() == AXUIElement::Kind::application ? 0 : element.node(), notification});
        return AXError::success;
    }
    AXError removeNotification(const AXUIElement& element, const QString& notification) override {
        const std::uint64_t node = element.kind() == AXUIElement::Kind::application ? 0 : element.node();
        return m_registrations.erase({node, notification}) ? AXError::success : AXError::noValue;
    }
    void schedule() override { m_scheduled = true; }
    void unschedule() override { m_scheduled = false; }

    bool wants(std::uint64_t node, const QString& notification) const {
        return m_scheduled && (m_registrations.count({node, notification}) || m_registrations.count({0, notification}));
    }
    bool scheduled() const { return m_scheduled; }
    std::int32_t pid() const { return m_pid; }
    void deliver(const AXUIElement& element, const QString& notification) { m_callback(element, notification); }

private:
    SimWindows& m_sim;
    std::weak_ptr<int> m_alive;
    std::int32_t m_pid;
    AXObserverCallback m_callback;
    std::set<std::pair<std::uint64_t, QString>> m_registrations;
    bool m_scheduled = false;
};

namespace {

std::optional<QRectF> rectFrom(const json::Json& object, const char* key) {
    std::vector<double> v;
    if (!json::read(object, key, v) || v.size() != 4) return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

std::optional<QSizeF> sizeFrom(const json::Json& object, const char* key) {
    std::vector<double> v;
    if (!json::read(object, key, v) || v.size() != 2) return std::nullopt;
    return QSizeF(v[0], v[1]);
}

QString num(double v) { return QString::number(v); }

} // namespace

SimWindows::SimWindows(MainLoop& loop, DisplayServer* displays) : m_loop(loop), m_displays(displays) {
    m_ownPid = std::int32_t(QCoreApplication::applicationPid());
    if (m_displays) {
        m_displayObserver = m_displays->addObserver([this](const DisplayEvent& e) { onDisplayEvent(e); });
    }
}

SimWindows::SimWindows(MainLoop& loop, DisplayServer* displays, const nlohmann::json& scenario)
    : SimWindows(loop, displays) {
    loadScenario(scenario);
}

SimWindows::~SimWindows() {
    if (m_displays) m_displays->removeObserver(m_displayObserver);
}

void SimWindows::loadScenario(const nlohmann::json& scenario) {
    if (!scenario.is_object()) return;
    // The machine's system version and the window manager's own settings.
    if (const auto machine = scenario.find("machine"); machine != scenario.end()) {
        QString version;
        bool ok = false;
        const int major = json::read(*machine, "osVersion", version) ? version.section(QLatin1Char('.'), 0, 0).toInt(&ok) : 0;
        if (ok && major > 0) m_osMajor = major;
    }
    // "windowServerWindows": [{"frame", "alpha", "owner"}]: the window server's own entries.
    if (const auto entries = scenario.find("windowServerWindows"); entries != scenario.end() && entries->is_array()) {
        for (const auto& e : *entries) {
            const auto frame = rectFrom(e, "frame");
            if (!frame) continue;
            WindowInfo info;
            info.bounds = *frame;
            info.ownerName = QStringLiteral("Window Server");
            json::read(e, "owner", info.ownerPid);
            if (auto alpha = e.find("alpha"); alpha != e.end() && alpha->is_number()) info.alpha = alpha->get<double>();
            m_serverEntries.push_back(info);
        }
    }
    if (const auto manager = scenario.find("windowManager"); manager != scenario.end() && manager->is_object()) {
        for (const auto& [key, value] : manager->items()) {
            if (value.is_boolean()) m_wmPreferences.insert(QString::fromStdString(key), value.get<bool>());
            else if (value.is_number()) m_wmPreferences.insert(QString::fromStdString(key), value.get<double>());
            else if (value.is_string()) m_wmPreferences.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        }
    }
    const auto apps = scenario.find("apps");
    if (apps == scenario.end() || !apps->is_array()) return;
    std::vector<std::uint64_t> order; // scenario order is front to back
    for (const auto& a : *apps) {
        if (!a.is_object()) continue;
        AppSpec setup;
        if (!json::read(a, "pid", setup.pid) || setup.pid <= 0 || m_apps.count(setup.pid)) continue;
        json::read(a, "name", setup.name);
        json::read(a, "bundleId", setup.bundleIdentifier);
        QString policy;
        json::read(a, "policy", policy);
        if (policy == QLatin1String("accessory")) setup.policy = ActivationPolicy::accessory;
        if (policy == QLatin1String("prohibited")) setup.policy = ActivationPolicy::prohibited;
        json::read(a, "hidden", setup.hidden);
        json::read(a, "responseDelay", setup.responseDelay);
        json::read(a, "enhancedUserInterface", setup.enhancedUserInterface);
        json::read(a, "path", setup.bundlePath);
        double launched = 0;
        if (json::read(a, "launchDate", launched)) setup.launchDate = fromReferenceSeconds(launched);
        json::read(a, "hide", setup.hideBehaviour);
        if (const auto launch = a.find("launch"); launch != a.end() && launch->is_object())
            json::read(*launch, "ignoresActivation", setup.ignoresActivation);
        if (const auto quit = a.find("quit"); quit != a.end()) {
            if (quit->is_number()) {
                setup.quitBehaviour = QStringLiteral("after");
                setup.quitDelay = std::max(0.0, quit->get<double>());
            } else {
                json::read(a, "quit", setup.quitBehaviour);
            }
        }
        addApp(setup);
        bool frontmost = false;
        if (json::read(a, "frontmost", frontmost) && frontmost) m_frontmost = setup.pid;
        const auto windows = a.find("windows");
        if (windows == a.end() || !windows->is_array()) continue;
        App& owner = *m_apps[setup.pid];
        for (const auto& w : *windows) {
            const auto frame = rectFrom(w, "frame");
            if (!frame) continue;
            WindowSpec ws;
            ws.frame = *frame;
            json::read(w, "number", ws.number);
            json::read(w, "title", ws.title);
            if (w.contains("subrole")) json::read(w, "subrole", ws.subrole);
            json::read(w, "minimized", ws.minimized);
            json::read(w, "fullScreen", ws.fullScreen);
            if (auto s = sizeFrom(w, "minSize")) ws.minSize = *s;
            if (auto s = sizeFrom(w, "maxSize")) ws.maxSize = *s;
            json::read(w, "movable", ws.movable);
            json::read(w, "resizable", ws.resizable);
            json::read(w, "keepsLargerSize", ws.keepsLargerSize);
            if (w.contains("edited") && w["edited"].is_boolean()) ws.edited = w["edited"].get<bool>();
            json::read(w, "closeButton", ws.closeButton);
            if (auto alpha = w.find("alpha"); alpha != w.end() && alpha->is_number()) ws.alpha = alpha->get<double>();
            const AXUIElement element = addWindow(setup.pid, ws);
            // addWindow puts each in front; the scenario lists front to back.
            std::rotate(owner.windows.begin(), owner.windows.begin() + 1, owner.windows.end());
            m_zOrder.erase(m_zOrder.begin());
            order.push_back(element.node());
            bool flag = false;
            if (json::read(w, "focused", flag) && flag) owner.focused = element.node();
            if (json::read(w, "main", flag) && flag) owner.main = element.node();
            std::function<void(const AXUIElement&, const json::Json&)> addControls = [&](const AXUIElement& parent, const json::Json& list) {
                if (!list.is_array()) return;
                for (const auto& c : list) {
                    ControlSpec cs;
                    const auto cf = rectFrom(c, "frame");
                    if (!cf) continue;
                    cs.frame = *cf;
                    json::read(c, "role", cs.role);
                    const AXUIElement control = addControl(parent, cs);
                    if (c.contains("controls")) addControls(control, c["controls"]);
                }
            };
            if (w.contains("controls")) addControls(element, w["controls"]);
        }
    }
    m_zOrder.insert(m_zOrder.end(), order.begin(), order.end());
}

// ---- model access

SimWindows::App* SimWindows::app(std::int32_t pid) {
    auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : it->second.get();
}

const SimWindows::App* SimWindows::app(std::int32_t pid) const {
    auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : it->second.get();
}

SimWindows::Node* SimWindows::node(const AXUIElement& element) {
    if (element.kind() != AXUIElement::Kind::element) return nullptr;
    auto it = m_nodes.find(element.node());
    if (it == m_nodes.end() || it->second->pid != element.processId()) return nullptr;
    return it->second.get();
}

const SimWindows::Node* SimWindows::node(const AXUIElement& element) const {
    return const_cast<SimWindows*>(this)->node(element);
}

const SimWindows::Node* SimWindows::windowOf(const Node& n) const {
    const Node* current = &n;
    while (current && !current->isWindow) {
        auto it = m_nodes.find(current->parent);
        current = it == m_nodes.end() ? nullptr : it->second.get();
    }
    return current;
}

AXError SimWindows::reach(const AXUIElement& element, std::int32_t pid) const {
    const App* a = app(pid);
    if (!a) return AXError::invalidUIElement;
    const double timeout = element.messagingTimeout() > 0 ? element.messagingTimeout() : kDefaultMessagingTimeout;
    if (a->setup.responseDelay > timeout) {
        m_blocked += timeout;
        return AXError::cannotComplete;
    }
    m_blocked += a->setup.responseDelay;
    return AXError::success;
}

// ---- accessibility reads

Result<AXAttributeValue, AXError> SimWindows::copyAttributeValue(const AXUIElement& element, const QString& attribute) const {
    const std::lock_guard lock(m_mutex);
    auto fromOverride = [](const std::map<QString, std::optional<AXAttributeValue>>& overrides, const QString& attr,
                           bool& found) -> Result<AXAttributeValue, AXError> {
        auto it = overrides.find(attr);
        found = it != overrides.end();
        if (found && it->second) return *it->second;
        return fail(AXError::noValue);
    };
    switch (element.kind()) {
    case AXUIElement::Kind::systemWide:
        if (attribute == QLatin1String("AXRole")) return AXAttributeValue(QStringLiteral("AXSystemWide"));
        if (attribute == QLatin1String("AXFocusedApplication") && m_frontmost > 0) {
            return AXAttributeValue(AXUIElement::application(m_frontmost));
        }
        return fail(AXError::noValue);
    case AXUIElement::Kind::application: {
        const std::int32_t pid = element.processId();
        if (const AXError e = reach(element, pid); e != AXError::success) return fail(e);
        const App& a = *app(pid);
        bool found = false;
        auto o = fromOverride(a.overrides, attribute, found);
        if (found) return o;
        if (attribute == QLatin1String("AXRole")) return AXAttributeValue(QStringLiteral("AXApplication"));
        if (attribute == QLatin1String("AXTitle")) return AXAttributeValue(a.setup.name);
        if (attribute == QLatin1String("AXFrontmost")) return AXAttributeValue(m_frontmost == pid);
        if (attribute == QLatin1String("AXHidden")) return AXAttributeValue(a.setup.hidden);
        if (attribute == QLatin1String("AXWindows")) {
            AXAttributeValue::Array list;
            for (auto id : a.windows) list.emplace_back(AXUIElement::element(pid, id));
            return AXAttributeValue(std::move(list));
        }
        if (attribute == QLatin1String("AXFocusedWindow") || attribute == QLatin1String("AXMainWindow")) {
            const std::uint64_t id = attribute == QLatin1String("AXFocusedWindow") ? a.focused : a.main;
            if (!id) return fail(AXError::noValue);
            return AXAttributeValue(AXUIElement::element(pid, id));
        }
        if (attribute == QLatin1String("AXEnhancedUserInterface")) {
            if (!a.setup.enhancedUserInterface) return fail(AXError::attributeUnsupported);
            return AXAttributeValue(*a.setup.enhancedUserInterface);
        }
        return fail(AXError::attributeUnsupported);
    }
    case AXUIElement::Kind::element: break;
    }
    const Node* n = node(element);
    if (!n) return fail(AXError::invalidUIElement);
    if (const AXError e = reach(element, n->pid); e != AXError::success) return fail(e);
    bool found = false;
    auto o = fromOverride(n->overrides, attribute, found);
    if (found) return o;
    const App& a = *app(n->pid);
    if (n->isCloseButton) {
        if (attribute == QLatin1String("AXRole")) return AXAttributeValue(QStringLiteral("AXButton"));
        if (attribute == QLatin1String("AXSubrole")) return AXAttributeValue(QStringLiteral("AXCloseButton"));
        const Node* w = windowOf(*n);
        if (attribute == QLatin1String("AXEdited") && w && w->edited) return AXAttributeValue(*w->edited);
        return fail(AXError::attributeUnsupported);
    }
    if (attribute == QLatin1String("AXRole")) return AXAttributeValue(n->role);
    if (attribute == QLatin1String("AXPosition")) return AXAttributeValue(AXValue::point(n->frame.topLeft()));
    if (attribute == QLatin1String("AXSize")) return AXAttributeValue(AXValue::size(n->frame.size()));
    if (attribute == QLatin1String("AXChildren")) {
        AXAttributeValue::Array list;
        for (auto id : n->children) list.emplace_back(AXUIElement::element(n->pid, id));
        return AXAttributeValue(std::move(list));
    }
    if (n->isWindow) {
        if (attribute == QLatin1String("AXSubrole")) {
            if (!n->subrole) return fail(AXError::noValue);
            return AXAttributeValue(*n->subrole);
        }
        if (attribute == QLatin1String("AXTitle")) return AXAttributeValue(n->title);
        if (attribute == QLatin1String("AXMinimized")) return AXAttributeValue(n->minimized);
        if (attribute == QLatin1String("AXFullScreen")) {
            if (!n->fullScreen) return fail(AXError::attributeUnsupported);
            return AXAttributeValue(*n->fullScreen);
        }
        if (attribute == QLatin1String("AXMain")) return AXAttributeValue(a.main == n->id);
        if (attribute == QLatin1String("AXFocused")) return AXAttributeValue(a.focused == n->id);
        if (attribute == QLatin1String("AXParent")) return AXAttributeValue(AXUIElement::application(n->pid));
        if (attribute == QLatin1String("AXCloseButton") && n->closeButton) {
            return AXAttributeValue(AXUIElement::element(n->pid, n->closeButton));
        }
        return fail(AXError::attributeUnsupported);
    }
    if (attribute == QLatin1String("AXWindow") && n->exposesWindow) {
        if (const Node* w = windowOf(*n)) return AXAttributeValue(AXUIElement::element(n->pid, w->id));
        return fail(AXError::noValue);
    }
    if (attribute == QLatin1String("AXParent") && n->parentReadable) {
        return AXAttributeValue(AXUIElement::element(n->pid, n->parent));
    }
    return fail(AXError::attributeUnsupported);
}

Result<AXUIElement, AXError> SimWindows::copyElementAtPosition(const AXUIElement& root, float x, float y) const {
    if (root.kind() == AXUIElement::Kind::element) return fail(AXError::illegalArgument);
    const QPointF p(x, y);
    auto inside = [&p](const QRectF& r) {
        return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
    };
    for (auto id : m_zOrder) {
        const Node& w = *m_nodes.at(id);
        const App* a = app(w.pid);
        if (!a || a->setup.hidden || w.minimized || !inside(w.frame)) continue;
        if (root.kind() == AXUIElement::Kind::application && root.processId() != w.pid) continue;
        if (const AXError e = reach(root, w.pid); e != AXError::success) return fail(e);
        // The deepest control under the point, else the window itself.
        const Node* hit = &w;
        for (bool descended = true; descended;) {
            descended = false;
            for (auto child : hit->children) {
                const Node& c = *m_nodes.at(child);
                if (inside(c.frame)) {
                    hit = &c;
                    descended = true;
                    break;
                }
            }
        }
        return AXUIElement::element(w.pid, hit->id);
    }
    return fail(AXError::noValue);
}

Result<std::int32_t, AXError> SimWindows::processId(const AXUIElement& element) const {
    switch (element.kind()) {
    case AXUIElement::Kind::systemWide: return fail(AXError::illegalArgument);
    case AXUIElement::Kind::application:
        if (!app(element.processId())) return fail(AXError::invalidUIElement);
        return element.processId();
    case AXUIElement::Kind::element:
        if (!node(element)) return fail(AXError::invalidUIElement);
        return element.processId();
    }
    return fail(AXError::failure);
}

AccessibilityTree::GetWindowFunction SimWindows::lookUpGetWindow() const {
    if (!m_privateLookup) return {};
    return [this, alive = std::weak_ptr<int>(m_alive)](const AXUIElement& element, std::uint32_t* number) {
        if (alive.expired()) return AXError::failure;
        const Node* n = node(element);
        if (!n) return AXError::invalidUIElement;
        const Node* w = windowOf(*n);
        if (!w) return AXError::failure;
        if (number) *number = w->reportsWindowNumber ? w->number : 0;
        return AXError::success;
    };
}

Result<std::shared_ptr<AXObserver>, AXError> SimWindows::createObserver(std::int32_t pid, AXObserverCallback callback) {
    const App* a = app(pid);
    if (!a) return fail(AXError::invalidUIElement);
    if (a->setup.observerFails) return fail(AXError::cannotComplete);
    auto observer = std::make_shared<SimAXObserver>(*this, pid, std::move(callback));
    m_axObservers.erase(std::remove_if(m_axObservers.begin(), m_axObservers.end(), [](const auto& w) { return w.expired(); }),
                        m_axObservers.end());
    m_axObservers.push_back(observer);
    return std::shared_ptr<AXObserver>(observer);
}

// ---- accessibility writes

void SimWindows::log(const QString& target, const QString& attribute, const QString& value, bool ok) {
    m_writeLog << target + QLatin1Char(' ') + attribute + QLatin1Char(' ') + value + (ok ? QString() : QStringLiteral(" (failed)"));
}

void SimWindows::moveTo(Node& window, QPointF origin) {
    const QPointF delta = origin - window.frame.topLeft();
    if (delta.isNull()) return;
    std::vector<std::uint64_t> nodes{window.id};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node& n = *m_nodes.at(nodes[i]);
        n.frame.translate(delta);
        nodes.insert(nodes.end(), n.children.begin(), n.children.end());
    }
}

void SimWindows::applySize(Node& w, QSizeF size) {
    double width = std::clamp(size.width(), w.minSize.width(), std::max(w.minSize.width(), w.maxSize.width()));
    double height = std::clamp(size.height(), w.minSize.height(), std::max(w.minSize.height(), w.maxSize.height()));
    if (w.keepsLargerSize) {
        width = std::max(width, w.frame.width());
        height = std::max(height, w.frame.height());
    }
    w.frame.setSize(QSizeF(width, height));
}

AXError SimWindows::setAttributeValue(const AXUIElement& element, const QString& attribute, const AXAttributeValue& value) {
    if (element.kind() == AXUIElement::Kind::application) {
        const QString target = QStringLiteral("app:%1").arg(element.processId());
        const bool* flag = value.get<bool>();
        if (const AXError e = reach(element, element.processId()); e != AXError::success) {
            log(target, attribute, flag ? (*flag ? QStringLiteral("true") : QStringLiteral("false")) : QString(), false);
            return e;
        }
        App& a = *app(element.processId());
        if (attribute != QLatin1String("AXEnhancedUserInterface") || !a.setup.enhancedUserInterface) {
            log(target, attribute, QString(), false);
            return AXError::attributeUnsupported;
        }
        if (!flag) return AXError::illegalArgument;
        a.setup.enhancedUserInterface = *flag;
        log(target, attribute, *flag ? QStringLiteral("true") : QStringLiteral("false"), true);
        return AXError::success;
    }
    Node* n = node(element);
    if (!n) return AXError::invalidUIElement;
    const QString target = QStringLiteral("win:%1").arg(n->number);
    const AXValue* box = value.get<AXValue>();
    QString shown;
    if (box && box->sizeValue()) shown = num(box->sizeValue()->width()) + QLatin1Char('x') + num(box->sizeValue()->height());
    if (box && box->pointValue()) shown = num(box->pointValue()->x()) + QLatin1Char(',') + num(box->pointValue()->y());
    if (const AXError e = reach(element, n->pid); e != AXError::success) {
        log(target, attribute, shown, false);
        return e;
    }
    if (!n->isWindow) return AXError::attributeUnsupported;
    const QRectF before = n->frame;
    AXError result = AXError::success;
    if (attribute == QLatin1String("AXSize")) {
        if (!box || !box->sizeValue()) return AXError::illegalArgument;
        if (n->resizable) applySize(*n, *box->sizeValue());
    } else if (attribute == QLatin1String("AXPosition")) {
        if (!box || !box->pointValue()) return AXError::illegalArgument;
        if (n->movable) moveTo(*n, *box->pointValue());
        else result = AXError::cannotComplete;
    } else if (attribute == QLatin1String("AXMinimized")) {
        const bool* flag = value.get<bool>();
        if (!flag) return AXError::illegalArgument;
        setMinimized(element, *flag);
        return AXError::success;
    } else if (attribute == QLatin1String("AXMain")) {
        const bool* flag = value.get<bool>();
        if (!flag) return AXError::illegalArgument;
        if (*flag) app(n->pid)->main = n->id;
        log(target, attribute, *flag ? QStringLiteral("true") : QStringLiteral("false"), true);
        return AXError::success;
    } else {
        return AXError::attributeUnsupported;
    }
    log(target, attribute, shown, result == AXError::success);
    if (n->frame.topLeft() != before.topLeft()) notify(n->pid, element, QStringLiteral("AXWindowMoved"));
    if (n->frame.size() != before.size()) notify(n->pid, element, QStringLiteral("AXWindowResized"));
    return result;
}

void SimWindows::notify(std::int32_t pid, const AXUIElement& element, const QString& notification) {
    const std::uint64_t nodeId = element.kind() == AXUIElement::Kind::application ? 0 : element.node();
    for (const auto& weak : m_axObservers) {
        auto observer = weak.lock();
        if (!observer || observer->pid() != pid || !observer->wants(nodeId, notification)) continue;
        const AXUIElement plain = element.kind() == AXUIElement::Kind::application ? AXUIElement::application(pid)
                                                                                 : AXUIElement::element(pid, nodeId);
        m_loop.post([weak, plain, notification] {
            if (auto o = weak.lock(); o && o->scheduled()) o->deliver(plain, notification);
        });
    }
}

// ---- window server

std::vector<RunningApplication> SimWindows::runningApplications() const {
    std::vector<RunningApplication> out;
    for (const auto& [pid, a] : m_apps) {
        out.push_back({pid, a->setup.name, a->setup.bundleIdentifier, a->setup.policy, a->setup.hidden});
    }
    return out;
}

std::optional<RunningApplication> SimWindows::frontmostApplication() const {
    const App* a = app(m_frontmost);
    if (!a) return std::nullopt;
    return RunningApplication{m_frontmost, a->setup.name, a->setup.bundleIdentifier, a->setup.policy, a->setup.hidden};
}

std::vector<WindowInfo> SimWindows::windowList() const {
    const std::lock_guard lock(m_mutex);
    std::vector<WindowInfo> out = m_serverEntries;
    for (auto id : m_zOrder) {
        const Node& w = *m_nodes.at(id);
        const App* a = app(w.pid);
        if (!a || a->setup.hidden || w.minimized) continue;
        out.push_back({w.number, w.pid, a->setup.name, w.title, w.frame, 0, true, w.alpha});
    }
    return out;
}

void SimWindows::setWindowServerEntries(std::vector<WindowInfo> entries) {
    const std::lock_guard lock(m_mutex);
    m_serverEntries = std::move(entries);
}

WindowServerObserverId SimWindows::addActivationObserver(std::function<void(const RunningApplication&)> observer) {
    const auto id = m_nextObserver++;
    m_activationObservers.emplace(id, std::move(observer));
    return id;
}

void SimWindows::removeActivationObserver(WindowServerObserverId id) { m_activationObservers.erase(id); }

bool SimWindows::openURL(const QUrl& url) {
    m_openedURLs.push_back(url);
    return true;
}

AXError SimWindows::performAction(const AXUIElement& element, const QString& action) {
    Node* n = node(element);
    if (!n) return AXError::invalidUIElement;
    const QString target = QStringLiteral("win:%1").arg(n->number);
    if (const AXError e = reach(element, n->pid); e != AXError::success) {
        log(target, action, QStringLiteral("action"), false);
        return e;
    }
    if (!n->isWindow || action != QLatin1String("AXRaise")) {
        log(target, action, QStringLiteral("action"), false);
        return AXError::attributeUnsupported;
    }
    log(target, action, QStringLiteral("action"), true);
    // Raising a window puts it in front of its app's others and makes it main.
    focusWindow(element);
    return AXError::success;
}

bool SimWindows::excludeFromCapture(std::uint64_t nativeWindow, const QString& title) {
    (void)nativeWindow;
    m_captureExclusions << title;
    return true;
}

bool SimWindows::revealInFileViewer(const std::vector<QUrl>& items) {
    m_revealedURLs.insert(m_revealedURLs.end(), items.begin(), items.end());
    return !items.empty();
}

// ---- scripting

void SimWindows::addApp(const AppSpec& setup) {
    const std::lock_guard lock(m_mutex);
    auto a = std::make_unique<App>();
    a->setup = setup;
    m_apps[setup.pid] = std::move(a);
}

AXUIElement SimWindows::addWindow(std::int32_t pid, const WindowSpec& setup) {
    const std::lock_guard lock(m_mutex);
    App* a = app(pid);
    if (!a) return {};
    auto n = std::make_unique<Node>();
    n->id = m_nextNode++;
    n->pid = pid;
    n->isWindow = true;
    n->role = QStringLiteral("AXWindow");
    n->subrole = setup.subrole;
    n->title = setup.title;
    n->frame = setup.frame;
    n->minimized = setup.minimized;
    n->alpha = setup.alpha;
    n->fullScreen = setup.fullScreen;
    n->minSize = setup.minSize;
    n->maxSize = setup.maxSize;
    n->movable = setup.movable;
    n->resizable = setup.resizable;
    n->keepsLargerSize = setup.keepsLargerSize;
    n->reportsWindowNumber = setup.reportsWindowNumber;
    n->number = setup.number ? setup.number : m_nextWindowNumber++;
    n->edited = setup.edited;
    const std::uint64_t id = n->id;
    if (setup.closeButton) {
        auto button = std::make_unique<Node>();
        button->id = m_nextNode++;
        button->pid = pid;
        button->parent = id;
        button->role = QStringLiteral("AXButton");
        button->isCloseButton = true;
        n->closeButton = button->id;
        m_nodes[button->id] = std::move(button);
    }
    m_nodes[id] = std::move(n);
    a->windows.insert(a->windows.begin(), id);
    m_zOrder.insert(m_zOrder.begin(), id);
    const AXUIElement element = AXUIElement::element(pid, id);
    notify(pid, element, QStringLiteral("AXWindowCreated"));
    return element;
}

AXUIElement SimWindows::addControl(const AXUIElement& parent, const ControlSpec& setup) {
    Node* p = node(parent);
    if (!p) return {};
    auto n = std::make_unique<Node>();
    n->id = m_nextNode++;
    n->pid = p->pid;
    n->parent = p->id;
    n->role = setup.role;
    n->frame = setup.frame;
    n->exposesWindow = setup.exposesWindow;
    n->parentReadable = setup.parentReadable;
    const std::uint64_t id = n->id;
    m_nodes[id] = std::move(n);
    p->children.push_back(id);
    return AXUIElement::element(p->pid, id);
}

void SimWindows::setWindowManagerPreference(const QString& key, const QVariant& value) {
    if (value.isValid()) m_wmPreferences.insert(key, value);
    else m_wmPreferences.remove(key);
}

void SimWindows::setResponseDelay(std::int32_t pid, double seconds) {
    if (App* a = app(pid)) a->setup.responseDelay = seconds;
}

void SimWindows::setEnhancedUserInterface(std::int32_t pid, std::optional<bool> value) {
    if (App* a = app(pid)) a->setup.enhancedUserInterface = value;
}

std::optional<bool> SimWindows::enhancedUserInterface(std::int32_t pid) const {
    const App* a = app(pid);
    return a ? a->setup.enhancedUserInterface : std::nullopt;
}

void SimWindows::overrideAttribute(const AXUIElement& element, const QString& attribute, std::optional<AXAttributeValue> value) {
    if (element.kind() == AXUIElement::Kind::application) {
        if (App* a = app(element.processId())) a->overrides[attribute] = std::move(value);
    } else if (Node* n = node(element)) {
        n->overrides[attribute] = std::move(value);
    }
}

void SimWindows::activate(std::int32_t pid) {
    if (pid != 0 && !app(pid)) return;
    if (m_frontmost == pid) return;
    if (const auto before = describe(m_frontmost)) {
        WorkspaceApp left = *before;
        left.active = false;
        announce(AppLifecycleEvent::deactivated, left);
    }
    m_frontmost = pid;
    if (App* a = app(pid); a && a->setup.hidden) {
        // Coming to the front shows a hidden app.
        {
            const std::lock_guard lock(m_mutex);
            a->setup.hidden = false;
        }
        announce(AppLifecycleEvent::shown, *describe(pid));
    }
    if (pid != 0) announce(AppLifecycleEvent::activated, *describe(pid));
    const auto front = frontmostApplication();
    if (!front) return;
    // The app's windows come forward together, keeping their own order.
    std::stable_partition(m_zOrder.begin(), m_zOrder.end(), [&](std::uint64_t id) { return m_nodes.at(id)->pid == pid; });
    for (const auto& [id, observer] : m_activationObservers) {
        (void)observer;
        m_loop.post([this, alive = std::weak_ptr<int>(m_alive), id = id, front = *front] {
            if (alive.expired()) return;
            if (auto it = m_activationObservers.find(id); it != m_activationObservers.end()) it->second(front);
        });
    }
}

void SimWindows::focusWindow(const AXUIElement& window) {
    Node* n = node(window);
    if (!n || !n->isWindow) return;
    App& a = *app(n->pid);
    a.focused = a.main = n->id;
    std::erase(a.windows, n->id);
    a.windows.insert(a.windows.begin(), n->id);
    std::erase(m_zOrder, n->id);
    m_zOrder.insert(m_zOrder.begin(), n->id);
    notify(n->pid, window, QStringLiteral("AXFocusedWindowChanged"));
    notify(n->pid, window, QStringLiteral("AXMainWindowChanged"));
}

void SimWindows::userSetFrame(const AXUIElement& window, QRectF frame) {
    Node* n = node(window);
    if (!n || !n->isWindow) return;
    const QRectF before = n->frame;
    moveTo(*n, frame.topLeft());
    n->frame.setSize(frame.size());
    if (frame.topLeft() != before.topLeft()) notify(n->pid, window, QStringLiteral("AXWindowMoved"));
    if (frame.size() != before.size()) notify(n->pid, window, QStringLiteral("AXWindowResized"));
}

void SimWindows::setMinimized(const AXUIElement& window, bool minimized) {
    Node* n = node(window);
    if (!n || !n->isWindow || n->minimized == minimized) return;
    n->minimized = minimized;
    notify(n->pid, window, minimized ? QStringLiteral("AXWindowMiniaturized") : QStringLiteral("AXWindowDeminiaturized"));
}

void SimWindows::setFullScreen(const AXUIElement& window, bool fullScreen) {
    if (Node* n = node(window); n && n->isWindow) n->fullScreen = fullScreen;
}

void SimWindows::removeWindow(Node& w) {
    const AXUIElement element = AXUIElement::element(w.pid, w.id);
    notify(w.pid, element, QStringLiteral("AXUIElementDestroyed"));
    if (App* a = app(w.pid)) {
        std::erase(a->windows, w.id);
        if (a->focused == w.id) a->focused = 0;
        if (a->main == w.id) a->main = 0;
    }
    std::erase(m_zOrder, w.id);
    std::vector<std::uint64_t> doomed{w.id};
    if (w.closeButton) doomed.push_back(w.closeButton);
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        auto it = m_nodes.find(doomed[i]);
        if (it == m_nodes.end()) continue;
        doomed.insert(doomed.end(), it->second->children.begin(), it->second->children.end());
    }
    for (auto id : doomed) m_nodes.erase(id);
}

void SimWindows::closeWindow(const AXUIElement& window) {
    if (Node* n = node(window); n && n->isWindow) removeWindow(*n);
}

void SimWindows::quitApp(std::int32_t pid) {
    std::optional<WorkspaceApp> gone;
    {
        const std::lock_guard lock(m_mutex);
        App* a = app(pid);
        if (!a) return;
        gone = describe(pid);
        const auto windows = a->windows;
        for (auto id : windows) removeWindow(*m_nodes.at(id));
        m_apps.erase(pid);
        if (m_frontmost == pid) m_frontmost = 0;
    }
    gone->terminated = true;
    gone->active = false;
    announce(AppLifecycleEvent::terminated, *gone);
}

bool SimWindows::terminate(std::int32_t pid) {
    const App* a = app(pid);
    if (!a || a->setup.quitBehaviour == QLatin1String("refuses")) return false;
    if (a->setup.quitBehaviour == QLatin1String("ignores")) return true;
    // The app quits on its own time, as a polite request lets it.
    auto quit = [this, pid, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired()) quitApp(pid);
    };
    if (a->setup.quitBehaviour == QLatin1String("after")) m_loop.after(a->setup.quitDelay, std::move(quit));
    else m_loop.post(std::move(quit));
    return true;
}

// ---- workspace

std::optional<WorkspaceApp> SimWindows::describe(std::int32_t pid) const {
    const App* a = app(pid);
    if (!a) return std::nullopt;
    WorkspaceApp w;
    w.pid = pid;
    w.name = a->setup.name;
    w.bundleIdentifier = a->setup.bundleIdentifier;
    w.bundlePath = a->setup.bundlePath;
    w.activationPolicy = a->setup.policy;
    w.launchDate = a->setup.launchDate;
    w.hidden = a->setup.hidden;
    w.active = m_frontmost == pid;
    w.finishedLaunching = a->setup.finishedLaunching;
    return w;
}

void SimWindows::announce(AppLifecycleEvent event, const WorkspaceApp& app) {
    for (const auto& [id, observer] : m_appObservers) {
        (void)observer;
        m_loop.post([this, alive = std::weak_ptr<int>(m_alive), id = id, event, app] {
            if (alive.expired()) return;
            if (auto it = m_appObservers.find(id); it != m_appObservers.end()) it->second(event, app);
        });
    }
}

std::vector<WorkspaceApp> SimWindows::workspaceApps() const {
    std::vector<WorkspaceApp> out;
    for (const auto& [pid, a] : m_apps) out.push_back(*describe(pid));
    return out;
}

std::optional<WorkspaceApp> SimWindows::workspaceApp(std::int32_t pid) const { return describe(pid); }

std::optional<std::int32_t> SimWindows::frontmostProcessId() const {
    if (m_frontmost > 0 && app(m_frontmost)) return m_frontmost;
    return std::nullopt;
}

bool SimWindows::hideApp(std::int32_t pid) {
    App* a = app(pid);
    if (!a || a->setup.hideBehaviour == QLatin1String("refuses")) return false;
    if (a->setup.hideBehaviour == QLatin1String("hides")) setHidden(pid, true);
    return true;
}

bool SimWindows::unhideApp(std::int32_t pid) {
    if (!app(pid)) return false;
    setHidden(pid, false);
    return true;
}

bool SimWindows::activateApp(std::int32_t pid) {
    const App* a = app(pid);
    if (!a) return false;
    if (!a->setup.ignoresActivation) activate(pid);
    return true;
}

void SimWindows::setFinishedLaunching(std::int32_t pid) {
    const std::lock_guard lock(m_mutex);
    if (App* a = app(pid)) a->setup.finishedLaunching = true;
}

void SimWindows::setHidden(std::int32_t pid, bool hidden) {
    App* a = app(pid);
    if (!a || a->setup.hidden == hidden) return;
    {
        const std::lock_guard lock(m_mutex);
        a->setup.hidden = hidden;
    }
    if (hidden && m_frontmost == pid) {
        m_frontmost = 0;
        announce(AppLifecycleEvent::deactivated, *describe(pid));
    }
    announce(hidden ? AppLifecycleEvent::hidden : AppLifecycleEvent::shown, *describe(pid));
}

void SimWindows::launchApp(const AppSpec& setup) {
    if (app(setup.pid)) return;
    addApp(setup);
    announce(AppLifecycleEvent::launched, *describe(setup.pid));
}

void SimWindows::setWindowEdited(const AXUIElement& window, std::optional<bool> edited) {
    const std::lock_guard lock(m_mutex);
    if (Node* n = node(window); n && n->isWindow) n->edited = edited;
}

WorkspaceObserverId SimWindows::observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)> observer) {
    const auto id = m_nextObserver++;
    m_appObservers.emplace(id, std::move(observer));
    return id;
}

void SimWindows::removeAppObserver(WorkspaceObserverId id) { m_appObservers.erase(id); }

std::optional<QRectF> SimWindows::frameOf(const AXUIElement& window) const {
    const Node* n = node(window);
    if (!n) return std::nullopt;
    return n->frame;
}

std::uint32_t SimWindows::windowNumber(const AXUIElement& window) const {
    const Node* n = node(window);
    return n && n->isWindow ? n->number : 0;
}

void SimWindows::onDisplayEvent(const DisplayEvent& event) {
    if (event.kind != DisplayEvent::Kind::disconnected || !m_displays) return;
    const auto displays = m_displays->displays();
    if (displays.empty()) return;
    // Windows of the display that went away move to the primary display;
    // the others follow the global origin when the primary changed.
    const QRectF home = displays.front().visibleBounds;
    for (auto& [id, n] : m_nodes) {
        if (!n->isWindow) continue;
        const QRectF before = n->frame;
        if (event.previousBounds.contains(before.center())) {
            moveTo(*n, home.topLeft());
            n->frame.setSize(QSizeF(std::min(before.width(), home.width()), std::min(before.height(), home.height())));
        } else {
            moveTo(*n, before.topLeft() + event.originShift);
        }
        const AXUIElement element = AXUIElement::element(n->pid, id);
        if (n->frame.topLeft() != before.topLeft()) notify(n->pid, element, QStringLiteral("AXWindowMoved"));
        if (n->frame.size() != before.size()) notify(n->pid, element, QStringLiteral("AXWindowResized"));
    }
}

} // namespace vantrel
