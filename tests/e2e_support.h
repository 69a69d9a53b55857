#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vantrel::e2e {

QString appPath();          // the Vantrel executable under test
QString commandPath();      // the `vantrel` link beside it
QString allToolsPath();     // the test-only VantrelAllTools: the same program, nothing held back
QString fixture(const QString& name);
QString applicationSupport(); // the app's own folder in the test home
QString defaultsFile();     // the defaults domain on disk

std::optional<QVariant> readPlist(const QString& path);

// One run of the app under test, with the start-up probe on.
class AppRun {
public:
    explicit AppRun(QStringList arguments = {}, QStringList extraEnvironment = {}, QString program = {});
    ~AppRun();

    bool waitReady(int timeoutMs = 15000);
    bool waitFinished(int timeoutMs = 15000);
    void terminate(); // SIGTERM
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    qint64 pid() const;
    QString allStderr();
    QString allStdout();

    QProcess& process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_stderr;
    QString m_stdout;
};

} // namespace vantrel::e2e
