#include "platform/devices/bluetooth_report.h"

#include "kit/base/json.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

namespace vantrel {

namespace {

// Only the variables a tool needs to find its way; nothing else of ours leaks
// into the child.
QProcessEnvironment fixedEnvironment() {
    const QProcessEnvironment ours = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "VANTREL_SIM"}) {
        const QString key = QString::fromLatin1(name);
        if (ours.contains(key)) env.insert(key, ours.value(key));
    }
    return env;
}

} // namespace

ProgramOutput runProgramWithWatchdog(const QString& program, const QStringList& arguments,
                                     double timeoutSeconds) {
    ProgramOutput result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(fixedEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) return result;
    result.launched = true;

    QDeadlineTimer deadline(qint64(std::max(0.0, timeoutSeconds) * 1000.0));
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            result.timedOut = true;
            process.terminate();
            if (!process.waitForFinished(1000)) {
                process.kill();
                process.waitForFinished(-1);
            }
            break;
        }
        const qint64 left = std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 100));
        process.waitForReadyRead(int(left));
        result.standardOutput += process.readAllStandardOutput();
    }
    process.waitForFinished(-1);
    result.standardOutput += process.readAllStandardOutput();
    return result;
}

ProfilerBluetoothReport::ProfilerBluetoothReport(QString program, QStringList arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments)) {}

QByteArray ProfilerBluetoothReport::read(double timeoutSeconds) {
    // The exit status says nothing useful: the output is judged by parsing it.
    return runProgramWithWatchdog(m_program, m_arguments, timeoutSeconds).standardOutput;
}

SimBluetoothReport::SimBluetoothReport(const nlohmann::json& section)
    : m_bytes(section.is_null() ? QByteArray() : json::dump(section)) {}

QByteArray SimBluetoothReport::read(double) { return m_bytes; }

} // namespace vantrel
