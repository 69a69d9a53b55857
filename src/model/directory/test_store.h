#pragma once

// A stand-in tool store for the directory's tests: plain state the hooks
// read, and the changed() signal real stores emit.

#include "model/directory/tool_hooks.h"

#include <QObject>

namespace vantrel::testing {

class TestStore final : public QObject {
    Q_OBJECT
public:
    bool on = false;
    int switchedOn = 0;
    int switchedOff = 0;
    std::optional<QDateTime> pausedUntil;

    // A record whose switch reads and writes `on`.
    ToolHooks switchable() {
        ToolHooks h;
        h.isOn = [this] { return on; };
        h.setOn = [this](bool value) {
            on = value;
            ++(value ? switchedOn : switchedOff);
            Q_EMIT changed();
        };
        h.pausedUntil = [this] { return pausedUntil; };
        return h;
    }

Q_SIGNALS:
    void changed();
};

} // namespace vantrel::testing
