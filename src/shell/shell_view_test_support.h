#pragma once

// A whole shell environment for view tests: in-memory defaults, app
// settings, a directory double, a permission centre on the simulated
// permissions, a settings transfer in a temporary folder, and dialogs that
// answer by themselves.

#include "model/permissions/permission_center.h"
#include "model/settings/app_settings_store.h"
#include "model/settings/settings_transfer.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/notifications/sim_notification_center.h"
#include "platform/permissions/sim_system_permissions.h"
#include "shell/shell_environment.h"
#include "shell/shell_state.h"
#include "shell/shell_test_support.h"

#include <QApplication>
#include <memory>

namespace vantrel::testing {

struct ShellFixture {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    AppSettingsStore appSettings{defaults, AppSettings{}};
    FakeToolReader directory;
    SimSystemPermissions system;
    SimNotificationCenter notifications;
    std::unique_ptr<PermissionCenter> permissions;
    QString support = makeTempDir(QStringLiteral("support"));
    SettingsTransfer transfer{defaults, support, QStringLiteral("1.1")};
    ShellState shellForDefaults{defaults};

    std::vector<ConfirmationRequest> asked;
    bool answer = true;
    std::vector<std::pair<QString, QString>> alerts;
    std::vector<SidebarItem> opened;
    int newCopies = 0;
    bool newCopyStarts = true;
    int quits = 0;

    ShellFixture() {
        PermissionCenter::Services services;
        services.system = &system;
        services.loop = &loop;
        services.notifications = &notifications;
        services.hasFullDiskAccess = [] { return false; };
        services.runInBackground = [](std::function<void()> job) { job(); };
        permissions = std::make_unique<PermissionCenter>(services);
        transfer.setBackgroundRunner([](std::function<void()> job) { job(); });
    }

    ShellEnvironment environment() {
        ShellEnvironment env;
        env.shell = &shellForDefaults;
        env.directory = &directory;
        env.appSettings = &appSettings;
        env.permissions = permissions.get();
        env.clock = &loop.clock();
        env.loop = &loop;
        env.openPage = [this](const SidebarItem& item) { opened.push_back(item); };
        env.startNewCopy = [this] {
            ++newCopies;
            return newCopyStarts;
        };
        env.quit = [this] { ++quits; };
        env.dialogs.confirm = [this](QWidget*, const ConfirmationRequest& request) {
            asked.push_back(request);
            return answer;
        };
        env.dialogs.alert = [this](QWidget*, const QString& title, const QString& message) {
            alerts.emplace_back(title, message);
        };
        env.data.transfer = &transfer;
        env.data.applicationSupport = support;
        env.infoDictionary = {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.1")},
                              {QStringLiteral("CFBundleVersion"), QStringLiteral("42")}};
        env.resourcesDir = sourceDir() + QStringLiteral("/resources");
        return env;
    }

    void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            loop.runPending();
        }
    }
};

// The first visible button with this text.
inline QAbstractButton* button(QWidget* root, const QString& text) { return findButton(root, text); }

} // namespace vantrel::testing
