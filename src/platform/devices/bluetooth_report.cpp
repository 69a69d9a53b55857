#include "platform/devices/bluetooth_report.h"

#include "kit/base/json.h"
#include "platform/process/process_runner.h"

namespace vantrel {

const QString ProfilerBluetoothReport::kProgram = QStringLiteral("/usr/sbin/system_profiler");

QByteArray ProfilerBluetoothReport::read(double timeoutSeconds) {
    ProcessRequest request;
    request.program = kProgram;
    request.arguments = {QStringLiteral("SPBluetoothDataType"), QStringLiteral("-json")};
    request.timeout = timeoutSeconds;
    const ProcessResult result = m_runner.run(request);
    // The exit status says nothing useful: the output is judged by parsing it.
    if (result.failedToStart) return {};
    return result.standardOutput;
}

void installBluetoothProfilerStandIn(ProcessRunner& runner, const nlohmann::json& bluetoothSection) {
    const QByteArray report = bluetoothSection.is_object()
                                  ? json::dump(bluetoothSection)
                                  : QByteArray(R"({"SPBluetoothDataType":[]})");
    runner.setStandIn(ProfilerBluetoothReport::kProgram,
                      [report](const QStringList& arguments, const QStringList&, const QByteArray&) {
                          ProcessResult result;
                          if (arguments == QStringList{QStringLiteral("SPBluetoothDataType"), QStringLiteral("-json")}) {
                              result.exitStatus = 0;
                              result.standardOutput = report;
                          } else {
                              result.exitStatus = 1;
                          }
                          return result;
                      });
}

} // namespace vantrel
