#pragma once

// A private PulseAudio daemon for tests: its own runtime folder and socket,
// null sinks and sources only; never the machine's own sound server.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/types.h>

namespace vantrel::testing {

class PulseTestServer {
public:
    // `modules`: extra -L arguments, e.g. "module-null-sink sink_name=alpha".
    explicit PulseTestServer(const QStringList& modules) {
        if (!m_dir.isValid()) return;
        m_socket = m_dir.filePath(QStringLiteral("pa.sock"));
        QStringList args = {QStringLiteral("-n"), QStringLiteral("-D"), QStringLiteral("--exit-idle-time=10"),
                            QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=yes"),
                            QStringLiteral("--log-target=file:") + m_dir.filePath(QStringLiteral("pa.log")),
                            QStringLiteral("-L"),
                            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_socket};
        for (const QString& m : modules) args << QStringLiteral("-L") << m;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pulseaudio"), args);
        // With -D the command returns once the daemon is ready; it leaves by itself
        // 10 s after its last client, should the test never get to stop it.
        m_ok = p.waitForFinished(20000) && p.exitCode() == 0;
    }
    ~PulseTestServer() {
        QFile pidFile(m_dir.filePath(QStringLiteral("run/pulse/pid")));
        if (pidFile.open(QIODevice::ReadOnly)) {
            const qint64 pid = pidFile.readAll().trimmed().toLongLong();
            if (pid > 1) ::kill(pid_t(pid), SIGTERM);
        }
    }
    bool ok() const { return m_ok; }
    QString server() const { return QStringLiteral("unix:") + m_socket; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("PULSE_SERVER"), server());
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        return env;
    }
    // Runs pactl against this server; its standard output.
    QByteArray pactl(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), args);
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

private:
    QTemporaryDir m_dir;
    QString m_socket;
    bool m_ok = false;
};

} // namespace vantrel::testing
