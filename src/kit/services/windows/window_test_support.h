#pragma once

// A simulated Mac with two displays side by side for the window tests:
// the primary 1440x900 with a 25-point menu bar, and a 1920x1080 display
// to its right, tops aligned.

#include "kit/base/virtual_main_loop.h"
#include "platform/displays/sim_displays.h"
#include "platform/platform.h"
#include "platform/windows/sim_windows.h"

#include <ostream>

// Readable geometry in test failures.
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QPointF& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace vantrel::testing {

inline const QUuid kPrimaryUUID = QUuid::fromString(QStringLiteral("9A3C1F52-0B4E-4D8A-A1C2-5E7F90B1C3D4"));
inline const QUuid kSecondUUID = QUuid::fromString(QStringLiteral("1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D"));
inline const QString kPrimaryID = QStringLiteral("9A3C1F52-0B4E-4D8A-A1C2-5E7F90B1C3D4");
inline const QString kSecondID = QStringLiteral("1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D");

struct TwoDisplayMac {
    VirtualMainLoop loop;
    SimDisplays displays{loop};
    SimWindows windows{loop, &displays};
    Platform platform;

    TwoDisplayMac() {
        displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900), kPrimaryUUID));
        displays.connect(SimDisplays::makeDisplay(2, QRectF(1440, 0, 1920, 1080), kSecondUUID));
        loop.runPending();
        windows.setOwnProcessId(100);
        windows.addApp({.pid = 100, .name = QStringLiteral("Vantrel")});
        platform.loop = &loop;
        platform.displays = &displays;
        platform.windowServer = &windows;
        platform.accessibility = &windows;
    }

    Screen screen(std::size_t index) const { return displays.screens().at(index); }
};

} // namespace vantrel::testing
