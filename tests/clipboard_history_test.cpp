// The clipboard history on the real X11 clipboard: a private Xvfb with
// openbox, the app on the desktop backend, copies made with xclip.
#include "e2e_support.h"

#include "platform/core/property_list.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel::e2e;

namespace {

// A private X server for this test alone.
class PrivateDisplay {
public:
    PrivateDisplay() {
        for (int n = 120 + int(QCoreApplication::applicationPid() % 600); n < 1000; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_server.start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!m_server.waitForStarted(5000)) return;
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                QThread::msleep(20);
            if (m_server.state() != QProcess::Running) continue;
            m_name = QStringLiteral(":%1").arg(n);
            break;
        }
        if (m_name.isEmpty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_name);
        m_wm.setProcessEnvironment(env);
        m_wm.start("openbox", {});
        m_wm.waitForStarted(5000);
    }
    ~PrivateDisplay() {
        for (QProcess* p : {&m_wm, &m_server}) {
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
        }
    }
    const QString& name() const { return m_name; }

private:
    QProcess m_server;
    QProcess m_wm;
    QString m_name;
};

class ClipboardHistoryDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("xclip").isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "xclip and Xvfb are installed by scripts/setup";
        display = std::make_unique<PrivateDisplay>();
        ASSERT_FALSE(display->name().isEmpty());
        // Agents may run commands and see clips: the command catalogue's "Copy: …" rows.
        const QJsonObject agents{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", true}};
        QVariantMap domain;
        domain.insert("agentAccess.settings", QJsonDocument(agents).toJson(QJsonDocument::Compact));
        QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
        QFile defaults(defaultsFile());
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly | QIODevice::Truncate));
        defaults.write(vantrel::plist::toBinary(domain));
        defaults.close();
        app = std::make_unique<AppRun>(QStringList{},
                                       QStringList{"VANTREL_SIM=", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display->name()});
        ASSERT_TRUE(app->waitReady()) << app->allStderr().toStdString();
    }
    void TearDown() override {
        if (app) {
            app->terminate();
            app->waitFinished();
        }
        for (auto& p : copies) {
            p->kill();
            p->waitForFinished(2000);
        }
        app.reset();
        display.reset();
    }

    // xclip keeps serving the selection until another owner takes it.
    void copy(const QByteArray& bytes, const QString& target = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display->name());
        p->setProcessEnvironment(env);
        QStringList args{"-selection", "clipboard", "-quiet", "-loops", "0"};
        if (!target.isEmpty()) args << "-t" << target;
        p->start("xclip", args);
        ASSERT_TRUE(p->waitForStarted(5000));
        p->write(bytes);
        p->waitForBytesWritten(5000);
        p->closeWriteChannel();
        p->waitForBytesWritten(5000);
        copies.push_back(std::move(p));
    }

    QString folder() const { return applicationSupport() + "/Clipboard History"; }

    QJsonArray items() const {
        QFile file(folder() + "/history.json");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("items").toArray();
    }

    // Waits for the history file to hold `count` clips.
    QJsonArray waitForItems(int count, const std::function<bool(const QJsonArray&)>& also = {}, int timeoutMs = 10000) {
        QDeadlineTimer deadline(timeoutMs);
        QJsonArray now;
        while (!deadline.hasExpired()) {
            now = items();
            if (now.size() == count && (!also || also(now))) return now;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return now;
    }

    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<AppRun> app;
    std::vector<std::unique_ptr<QProcess>> copies;
};

int permissions(const QString& path) {
    const auto p = QFileInfo(path).permissions();
    int mode = 0;
    if (p & QFileDevice::ReadOwner) mode |= 0400;
    if (p & QFileDevice::WriteOwner) mode |= 0200;
    if (p & QFileDevice::ExeOwner) mode |= 0100;
    if (p & QFileDevice::ReadGroup) mode |= 0040;
    if (p & QFileDevice::WriteGroup) mode |= 0020;
    if (p & QFileDevice::ExeGroup) mode |= 0010;
    if (p & QFileDevice::ReadOther) mode |= 0004;
    if (p & QFileDevice::WriteOther) mode |= 0002;
    if (p & QFileDevice::ExeOther) mode |= 0001;
    return mode;
}

} // namespace

TEST_F(ClipboardHistoryDesktop, TextImagesAndFilesAreKeptPrivatelyAndSecretsAreNot) {
    EXPECT_TRUE(app->allStderr().contains("pasteboard: X11 CLIPBOARD selection")) << app->allStderr().toStdString();

    // What is on the clipboard before the history has loaded is never kept:
    // copy again until the app is watching.
    QJsonArray clips;
    for (int attempt = 0; attempt < 5 && clips.isEmpty(); ++attempt) {
        copy("hello from xclip");
        clips = waitForItems(1, {}, 2000);
    }
    ASSERT_EQ(clips.size(), 1) << app->allStderr().toStdString() << " xclip: " << int(copies.front()->state()) << " "
                               << copies.front()->readAllStandardError().toStdString();
    EXPECT_EQ(clips[0].toObject().value("preview").toString(), "hello from xclip");
    EXPECT_EQ(clips[0].toObject().value("kind").toString(), "text");

    copy("something else");
    waitForItems(2);
    copy("hello from xclip");
    clips = waitForItems(2, [](const QJsonArray& a) { return a[0].toObject().value("copyCount").toInt() == 2; });
    EXPECT_EQ(clips[0].toObject().value("preview").toString(), "hello from xclip");
    EXPECT_EQ(clips[0].toObject().value("copyCount").toInt(), 2);

    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    copy(png, "image/png");
    clips = waitForItems(3);
    ASSERT_EQ(clips.size(), 3);
    const QJsonObject imageClip = clips[0].toObject();
    EXPECT_EQ(imageClip.value("kind").toString(), "image");
    EXPECT_EQ(imageClip.value("imageWidth").toInt(), 64);
    const QString imageFolder = folder() + "/items/" + imageClip.value("id").toString();
    EXPECT_TRUE(QFileInfo::exists(imageFolder + "/thumb.png"));

    const QString file = QDir::homePath() + "/copied file.txt";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    copy(QUrl::fromLocalFile(file).toEncoded() + "\n", "text/uri-list");
    clips = waitForItems(4);
    ASSERT_EQ(clips.size(), 4);
    EXPECT_EQ(clips[0].toObject().value("kind").toString(), "files");
    EXPECT_EQ(clips[0].toObject().value("preview").toString(), file);

    // A password manager's hint keeps the copy out.
    copy("secret", "x-kde-passwordManagerHint");
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !app->allStderr().contains("Skipped a copy: concealed")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_TRUE(app->allStderr().contains("Skipped a copy: concealed"));
    EXPECT_EQ(items().size(), 4);

    EXPECT_EQ(permissions(folder()), 0700);
    EXPECT_EQ(permissions(folder() + "/items"), 0700);
    EXPECT_EQ(permissions(imageFolder), 0700);
    EXPECT_EQ(permissions(folder() + "/history.json"), 0600);
    EXPECT_EQ(permissions(imageFolder + "/0.data"), 0600);
    EXPECT_FALSE(app->allStderr().contains("hello from xclip")) << "no clip content in logs";
}

// The command bar's "Copy: …" command puts an older clip back on the real clipboard.
TEST_F(ClipboardHistoryDesktop, ACopyCommandPutsAClipBackOnTheClipboard) {
    // Copied again until the app is watching, as above.
    for (int attempt = 0; attempt < 5 && items().isEmpty(); ++attempt) {
        copy("first clip");
        waitForItems(1, {}, 2000);
    }
    ASSERT_EQ(items().size(), 1);
    copy("second clip");
    const QJsonArray clips = waitForItems(2);
    ASSERT_EQ(clips.size(), 2) << app->allStderr().toStdString();
    const QString id = clips[1].toObject().value("id").toString();
    ASSERT_EQ(clips[1].toObject().value("preview").toString(), "first clip");

    auto vantrel = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
        p.setProcessEnvironment(env);
        p.start(commandPath(), args);
        p.waitForFinished(20000);
        return p.readAllStandardOutput();
    };
    const QString command = "clip." + id.toUpper();
    const QByteArray listed = vantrel({"actions", "first", "--json"});
    EXPECT_TRUE(listed.contains(command.toUtf8())) << listed.toStdString();
    vantrel({"run", command});

    QProcess read;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display->name());
    read.setProcessEnvironment(env);
    QByteArray now;
    QDeadlineTimer deadline(10000);
    while (now != "first clip" && !deadline.hasExpired()) {
        read.start("xclip", {"-selection", "clipboard", "-o"});
        read.waitForFinished(5000);
        now = read.readAllStandardOutput();
        QThread::msleep(50);
    }
    EXPECT_EQ(now, "first clip") << app->allStderr().toStdString();
}
