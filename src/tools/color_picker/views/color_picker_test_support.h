#pragma once

// A colour picker store on the simulated Mac for view tests.

#include "kit/base/virtual_main_loop.h"
#include "kit/services/files/serial_file_writer.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/core/user_defaults.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QTemporaryDir>
#include <memory>

namespace vantrel::testing {

struct ColorPickerTestSupport {
    QTemporaryDir dir;
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimPasteboard pasteboard;
    SimSystemPermissions permissions;
    SimHotKeyService hotKeyService{loop};
    HotKeyRegistry hotKeys{hotKeyService, loop};
    ShortcutRegistry owners{hotKeyService};
    Platform platform;
    std::unique_ptr<ColorPickerStore> store;

    ColorPickerTestSupport() {
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.pasteboard = &pasteboard;
        platform.permissions = &permissions;
        store = std::make_unique<ColorPickerStore>(
            ColorPickerStore::Dependencies{&platform, &loop, dir.filePath("Color Picker"), &hotKeys, &owners, false});
        loop.runPending();
    }
    ~ColorPickerTestSupport() {
        settle();
        store.reset();
    }
    void settle() {
        store->history().writer().waitForIdle();
        store->library().writer().waitForIdle();
        loop.runPending();
    }
};

} // namespace vantrel::testing
