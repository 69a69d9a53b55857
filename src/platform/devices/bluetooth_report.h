#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The system profiler's Bluetooth report (JSON bytes), as the device battery
// reader asks for it. Blocking: call it from a background thread.
class BluetoothReport {
public:
    virtual ~BluetoothReport() = default;
    // The report's bytes; empty when it could not be produced. A producer
    // that is still running after `timeoutSeconds` is ended and whatever it
    // wrote until then is returned.
    virtual QByteArray read(double timeoutSeconds) = 0;
};

// Outcome of one run of a child program.
struct ProgramOutput {
    bool launched = false;
    bool timedOut = false;
    QByteArray standardOutput;
};

// Runs a program with an argument vector (never a shell) and a fixed, minimal
// environment; standard error goes to the null device. A run still going after
// `timeoutSeconds` is terminated, then killed if it ignores that, and always
// reaped, so no process is left behind.
ProgramOutput runProgramWithWatchdog(const QString& program, const QStringList& arguments,
                                     double timeoutSeconds);

// The real report: runs the profiler program.
class ProfilerBluetoothReport final : public BluetoothReport {
public:
    explicit ProfilerBluetoothReport(QString program = QStringLiteral("/usr/sbin/system_profiler"),
                                     QStringList arguments = {QStringLiteral("SPBluetoothDataType"),
                                                              QStringLiteral("-json")});
    QByteArray read(double timeoutSeconds) override;

private:
    QString m_program;
    QStringList m_arguments;
};

// The simulated Mac's report: the scenario's "bluetooth" section, which holds
// the profiler's JSON object as it would print it.
class SimBluetoothReport final : public BluetoothReport {
public:
    explicit SimBluetoothReport(const nlohmann::json& section);
    explicit SimBluetoothReport(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray read(double timeoutSeconds) override;

private:
    QByteArray m_bytes;
};

} // namespace vantrel
