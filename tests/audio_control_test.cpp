// End-to-end: Audio Control in the running app on the simulated Mac, read and
// driven through the real `vantrel` command and links from outside.
#include "e2e_support.h"

#include "platform/core/property_list.h"
#include "platform/dbus/testing/private_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

struct Output {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Output run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    env.insert("VANTREL_SIM", "default");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
Output cli(const QStringList& args) { return run(commandPath(), args); }

void seedDefaults() {
    const QJsonObject access{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(access).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

QJsonObject storedSettings() {
    const auto domain = readPlist(defaultsFile());
    if (!domain) return {};
    return QJsonDocument::fromJson(domain->toMap().value("audioSwitcherSettings").toByteArray()).object();
}

QJsonObject audioRead() { return QJsonDocument::fromJson(cli({"run", "audio", "--json"}).out).object(); }

// The read answers once the store has its first snapshot.
QJsonObject waitForAudio() {
    QDeadlineTimer deadline(10000);
    QJsonObject read;
    while (!deadline.hasExpired()) {
        read = audioRead();
        if (!read.value("result").toObject().value("output").isNull() || !read.value("output").isUndefined()) return read;
        QThread::msleep(100);
    }
    return read;
}

QJsonValue resultOf(const QJsonObject& read) { return read.contains("result") ? read.value("result") : QJsonValue(read); }

} // namespace

TEST(AudioControlApp, ReadLinksAndSwitchingOff) {
    seedDefaults();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    const QJsonObject read = resultOf(waitForAudio()).toObject();
    EXPECT_EQ(read.value("output").toString(), "MacBook Pro Speakers") << QJsonDocument(read).toJson().toStdString();
    EXPECT_TRUE(read.value("outputs").toArray().contains(QStringLiteral("AirPods Pro")));

    const Output volume = cli({"run", "open_link", "url=vantrel://audio/app?bundle=com.apple.Safari&volume=40&mute=1"});
    EXPECT_EQ(volume.status, 0) << volume.err.toStdString() << volume.out.toStdString();
    EXPECT_EQ(cli({"run", "open_link", "url=vantrel://audio/night?on=yes"}).status, 0);
    EXPECT_EQ(cli({"run", "open_link", "url=vantrel://audio/off"}).status, 0);
    EXPECT_EQ(resultOf(audioRead()).toObject(), (QJsonObject{{"error", "Audio Control is off."}}));

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    const QJsonObject settings = storedSettings();
    EXPECT_FALSE(settings.value("isOn").toBool(true)) << QJsonDocument(settings).toJson().toStdString();
    const QJsonObject safari = settings.value("apps").toObject().value("com.apple.Safari").toObject();
    EXPECT_NEAR(safari.value("volume").toDouble(), 0.4, 1e-6) << QJsonDocument(settings).toJson().toStdString();
    EXPECT_TRUE(safari.value("isMuted").toBool());
    EXPECT_TRUE(settings.value("appOptions").toObject().value("nightMode").toBool());
}

TEST(AudioControlApp, AnOutsideLinkIsAskedAndRefusedChangesNothing) {
    seedDefaults();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    waitForAudio();
    // The scripted alerts answer with the first button, "Don't Allow".
    const Output sent = run(appPath(), {"vantrel://audio/night?on=1"});
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !app.allStderr().contains("Allow a link to change app sound?")) app.process().waitForReadyRead(100);
    EXPECT_TRUE(app.allStderr().contains("alert: Allow a link to change app sound?")) << app.allStderr().toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_FALSE(storedSettings().value("appOptions").toObject().value("nightMode").toBool());
}

namespace {

// What the running app shows, read the way a screen reader reads it: a private
// X server, a private session bus with the accessibility bus launcher on it,
// and the app's accessible tree walked over that bus.
class AccessibleDesktop {
public:
    AccessibleDesktop() {
        if (!m_home.isValid()) return;
        QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (int n = 200 + int(QCoreApplication::applicationPid() % 600); n < 1000 && m_display.isEmpty(); ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_x.start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            if (!m_x.waitForStarted(5000)) return;
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) QThread::msleep(20);
            if (m_x.state() == QProcess::Running) m_display = QStringLiteral(":%1").arg(n);
        }
        if (m_display.isEmpty() || m_bus.address().isEmpty()) return;
        // The launcher starts the accessibility bus and its registry as its own children: its own
        // process group, so the group can be ended with it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        env.insert("DISPLAY", m_display);
        env.insert("HOME", m_home.path());
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        m_launcher.setProcessEnvironment(env);
        m_launcher.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_launcher.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
        if (!m_launcher.waitForStarted(5000)) return;
        m_session = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("a11y-session"));
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            const QDBusMessage reply = m_session.call(
                QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"), QDBus::Block, 2000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty()) {
                m_a11y = QDBusConnection::connectToBus(reply.arguments().value(0).toString(), QStringLiteral("a11y-bus"));
                break;
            }
            QThread::msleep(50);
        }
    }
    ~AccessibleDesktop() {
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-bus"));
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-session"));
        if (m_launcher.state() == QProcess::Running) {
            const qint64 group = m_launcher.processId();
            ::kill(-pid_t(group), SIGTERM);
            if (!m_launcher.waitForFinished(3000)) ::kill(-pid_t(group), SIGKILL);
            m_launcher.waitForFinished(1000);
        }
        m_x.terminate();
        if (!m_x.waitForFinished(3000)) m_x.kill();
    }
    bool isReady() const { return m_a11y.isConnected(); }
    // What the app needs in its environment to show on this desktop and be read.
    QStringList appEnvironment() const {
        return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + m_display, "DBUS_SESSION_BUS_ADDRESS=" + m_bus.address(),
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "XDG_RUNTIME_DIR=" + m_home.path()};
    }
    struct Node {
        QString service;
        QString path;
        QString name;
    };
    // Every named accessible of every application on the bus, depth first.
    std::vector<Node> nodes() {
        std::vector<Node> out;
        const QStringList services = m_a11y.interface()->registeredServiceNames().value();
        for (const QString& service : services)
            if (service.startsWith(QLatin1Char(':'))) walk(service, QStringLiteral("/org/a11y/atspi/accessible/root"), 0, out);
        return out;
    }
    QStringList names() {
        QStringList out;
        for (const auto& node : nodes()) out << node.name;
        return out;
    }
    // Presses a button as a screen reader would (its first action).
    bool press(const Node& node) {
        QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, "org.a11y.atspi.Action", "DoAction");
        call << 0;
        const QDBusMessage reply = m_a11y.call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

private:
    void walk(const QString& service, const QString& path, int depth, std::vector<Node>& out) {
        if (depth > 40 || out.size() > 5000) return;
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage name = m_a11y.call(get, QDBus::Block, 2000);
        if (name.type() != QDBusMessage::ReplyMessage) return;
        const QString text = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        if (!text.isEmpty()) out.push_back({service, path, text});
        const QDBusMessage children = m_a11y.call(
            QDBusMessage::createMethodCall(service, path, "org.a11y.atspi.Accessible", "GetChildren"), QDBus::Block, 2000);
        if (children.type() != QDBusMessage::ReplyMessage) return;
        const QDBusArgument list = children.arguments().value(0).value<QDBusArgument>();
        std::vector<std::pair<QString, QString>> found;
        list.beginArray();
        while (!list.atEnd()) {
            QString childService;
            QDBusObjectPath childPath;
            list.beginStructure();
            list >> childService >> childPath;
            list.endStructure();
            found.emplace_back(childService, childPath.path());
        }
        list.endArray();
        // Only the app's own objects: the registry's desktop is every app's parent.
        for (const auto& [childService, childPath] : found)
            if (childService == service) walk(childService, childPath, depth + 1, out);
    }

    QTemporaryDir m_home;
    QProcess m_x;
    QString m_display;
    vantrel::testing::PrivateBus m_bus;
    QProcess m_launcher;
    QDBusConnection m_session{QString()};
    QDBusConnection m_a11y{QString()};
};

} // namespace

TEST(AudioControlApp, AnOpenLinkShowsThePageWithTheOutputInItsHeader) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || !QFileInfo::exists("/usr/libexec/at-spi-bus-launcher"))
        GTEST_SKIP() << "Xvfb and at-spi2-core are installed by scripts/setup";
    AccessibleDesktop desktop;
    ASSERT_TRUE(desktop.isReady());
    seedDefaults();
    AppRun app({}, desktop.appEnvironment());
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    waitForAudio();
    const Output link = cli({"run", "open_link", "url=vantrel://audio/open"});
    EXPECT_EQ(link.status, 0) << link.err.toStdString() << link.out.toStdString();
    const QString status = QStringLiteral("On \u00B7 Output: MacBook Pro Speakers");
    QStringList shown;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        shown = desktop.names();
        if (shown.contains(status)) break;
        QThread::msleep(200);
    }
    EXPECT_TRUE(shown.contains(status)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Manage your devices and every app's sound.")));
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

TEST(AudioControlApp, ApplyingASetupThatFitsOnlyInPartAsksOnThePageAndSwitchesTheRest) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || !QFileInfo::exists("/usr/libexec/at-spi-bus-launcher"))
        GTEST_SKIP() << "Xvfb and at-spi2-core are installed by scripts/setup";
    AccessibleDesktop desktop;
    ASSERT_TRUE(desktop.isReady());
    // A setup whose microphone is gone, and the page on its Setups section.
    const QJsonObject unchanged{{"unchanged", QJsonObject{}}};
    const QJsonObject airPods{{"uid", "AirPods-Pro"}, {"name", "AirPods Pro"}, {"transport", "bluetooth"}};
    const QJsonObject jabra{{"uid", "Jabra-Evolve2"}, {"name", "Jabra Evolve2"}, {"transport", "usb"}};
    const QJsonObject desk{{"id", "7D9F3C4A-2B1E-4C8D-9A6F-0E5B7C3D1A2F"},
                           {"name", "Desk"},
                           {"output", QJsonObject{{"device", QJsonObject{{"_0", airPods}}}}},
                           {"input", QJsonObject{{"device", QJsonObject{{"_0", jabra}}}}},
                           {"effects", unchanged}};
    seedDefaults();
    {
        auto domain = readPlist(defaultsFile())->toMap();
        domain.insert("audioSwitcherSettings", QJsonDocument(QJsonObject{{"presets", QJsonArray{desk}}}).toJson(QJsonDocument::Compact));
        domain.insert("page.section.audioSwitcher", QStringLiteral("setups"));
        QFile file(defaultsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(plist::toBinary(domain));
    }
    AppRun app({}, desktop.appEnvironment());
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    waitForAudio();
    ASSERT_EQ(cli({"run", "open_link", "url=vantrel://audio/open"}).status, 0);
    std::optional<AccessibleDesktop::Node> apply;
    QDeadlineTimer found(15000);
    while (!apply && !found.hasExpired()) {
        for (const auto& node : desktop.nodes())
            if (node.name == QStringLiteral("Apply")) apply = node;
        if (!apply) QThread::msleep(200);
    }
    ASSERT_TRUE(apply) << desktop.names().join(" | ").toStdString();
    ASSERT_TRUE(desktop.press(*apply));
    // The scripted alerts answer with the first button, "Apply Output Only".
    QDeadlineTimer asked(10000);
    while (!asked.hasExpired() && !app.allStderr().contains("can't be applied in full")) app.process().waitForReadyRead(100);
    EXPECT_TRUE(app.allStderr().contains("alert: Desk can't be applied in full | Jabra Evolve2 isn't connected. The other routes can "
                                         "be switched without it."))
        << app.allStderr().toStdString();
    QString output;
    QDeadlineTimer switched(10000);
    while (!switched.hasExpired() && output != QStringLiteral("AirPods Pro")) {
        output = resultOf(audioRead()).toObject().value("output").toString();
        if (output != QStringLiteral("AirPods Pro")) QThread::msleep(200);
    }
    EXPECT_EQ(output, QStringLiteral("AirPods Pro"));
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}
