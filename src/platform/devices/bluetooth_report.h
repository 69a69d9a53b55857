#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class ProcessRunner;

// The system profiler's Bluetooth report (JSON bytes), as the device battery
// reader asks for it. Blocking: call it from a background thread.
class BluetoothReport {
public:
    virtual ~BluetoothReport() = default;
    // The report's bytes; empty when it could not be produced. A run still
    // going after `timeoutSeconds` is ended (with everything it started) and
    // whatever it wrote until then is returned.
    virtual QByteArray read(double timeoutSeconds) = 0;
};

// Runs "/usr/sbin/system_profiler SPBluetoothDataType -json" through the
// process runner (argument vector, fixed environment, group kill on time-out).
class ProfilerBluetoothReport final : public BluetoothReport {
public:
    static const QString kProgram;

    explicit ProfilerBluetoothReport(ProcessRunner& runner) : m_runner(runner) {}
    QByteArray read(double timeoutSeconds) override;

private:
    ProcessRunner& m_runner;
};

// Puts the simulated Mac's profiler into the runner's program table: asked for
// its Bluetooth data type as JSON, it prints the scenario's "bluetooth"
// section (which holds the report as the profiler prints it).
void installBluetoothProfilerStandIn(ProcessRunner& runner, const nlohmann::json& bluetoothSection);

} // namespace vantrel
