#include "e2e_support.h"

#include "kit/testing/test_environment.h"
#include "platform/core/property_list.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <csignal>

namespace vantrel::e2e {

QString appPath() { return QStringLiteral(VANTREL_BIN_DIR) + "/Vantrel"; }
QString commandPath() { return QStringLiteral(VANTREL_BIN_DIR) + "/vantrel"; }
QString allToolsPath() { return QStringLiteral(VANTREL_BIN_DIR) + "/VantrelAllTools"; }
QString fixture(const QString& name) { return testing::sourceDir() + "/tests/fixtures/" + name; }
QString applicationSupport() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Vantrel"; }
QString defaultsFile() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantrel/com.vantrel.Vantrel.plist"; }

std::optional<QVariant> readPlist(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return plist::parse(file.readAll());
}

AppRun::AppRun(QStringList arguments, QStringList extraEnvironment, QString program) : m_process(std::make_unique<QProcess>()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_STARTUP_PROBE", "1");
    env.insert("VANTREL_SCRIPTED_ALERTS", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The simulated Mac, also when the machine has a display, unless a test names a scenario.
    env.insert("VANTREL_SIM", "default");
    for (const QString& pair : extraEnvironment) {
        const int eq = pair.indexOf('=');
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    m_process->setProcessEnvironment(env);
    m_process->setReadChannel(QProcess::StandardError);
    m_process->start(program.isEmpty() ? appPath() : program, arguments);
    m_process->waitForStarted(10000);
}

AppRun::~AppRun() {
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool AppRun::waitReady(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        allStderr();
        if (m_stderr.contains("vantrel: ready")) return true;
        if (m_process->state() == QProcess::NotRunning) return false;
        m_process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

bool AppRun::waitFinished(int timeoutMs) {
    const bool done = m_process->state() == QProcess::NotRunning || m_process->waitForFinished(timeoutMs);
    allStderr();
    allStdout();
    return done;
}

void AppRun::terminate() { ::kill(pid_t(m_process->processId()), SIGTERM); }
int AppRun::exitCode() const { return m_process->exitCode(); }
QProcess::ExitStatus AppRun::exitStatus() const { return m_process->exitStatus(); }
qint64 AppRun::pid() const { return m_process->processId(); }

QString AppRun::allStderr() {
    m_stderr += QString::fromUtf8(m_process->readAllStandardError());
    return m_stderr;
}

QString AppRun::allStdout() {
    m_stdout += QString::fromUtf8(m_process->readAllStandardOutput());
    return m_stdout;
}

} // namespace vantrel::e2e
