// Takes a power assertion on the bus named by its argument and holds it
// until killed, for tests of what a killed process leaves behind. Like the
// `vantrel` command it runs without a Qt application object.
#include "platform/dbus/dbus_bus.h"
#include "platform/power/desktop_power_sources.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString address = QString::fromLocal8Bit(argv[1]);
    auto power = vantrel::makeDesktopPowerSources({address, address}, QStringLiteral("/nonexistent"));
    if (!power->createAssertion(QStringLiteral("PreventUserIdleSystemSleep"), 255, QStringLiteral("Vantrel: held")))
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) ::pause();
}
