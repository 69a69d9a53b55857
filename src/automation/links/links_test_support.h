#pragma once

// A tool directory with plain switchable tools and a scripted confirmation,
// for the link tests here and the link action's tests.

#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "automation/links/link_confirmation.h"
#include "automation/links/url_command_handler.h"
#include "kit/base/virtual_main_loop.h"

#include <map>
#include <memory>
#include <vector>

namespace vantrel::testing {

struct LinkWorld {
    VirtualMainLoop loop;
    AppNavigator navigator;
    std::unique_ptr<ToolDirectory> directory;
    std::map<ToolID, bool> on;            // switchable tools and their state
    std::vector<std::pair<ToolID, bool>> switched;
    bool battery = true;

    // Questions the link confirmation asked, and their pending answers.
    std::vector<LinkConfirmation::Question> asked;
    std::vector<std::function<void(bool)>> answers;
    LinkConfirmation confirmation{loop, [this](const LinkConfirmation::Question& q, std::function<void(bool)> a) {
                                      asked.push_back(q);
                                      answers.push_back(std::move(a));
                                  }};
    std::vector<URLCommand> ran;
    std::vector<QString> logged;
    URLCommandHandler handler{loop, confirmation, [this](const URLCommand& c) { ran.push_back(c); }};

    LinkWorld() {
        ToolDirectory::Members members;
        members.navigator = &navigator;
        members.clock = &loop.clock();
        members.machine.readsBattery = [this] { return battery; };
        directory = std::make_unique<ToolDirectory>(members);
        handler.setDirectory(directory.get());
        handler.setLog([this](const QString& line) { logged.push_back(line); });
    }

    void addSwitchable(ToolID tool, bool initially = false) {
        on[tool] = initially;
        ToolHooks hooks;
        hooks.isOn = [this, tool] { return on[tool]; };
        hooks.setOn = [this, tool](bool value) {
            on[tool] = value;
            switched.emplace_back(tool, value);
        };
        directory->registerTool(tool, hooks);
    }
    void addPlain(ToolID tool) { directory->registerTool(tool, ToolHooks{}); }

    // The page the navigator was last asked for.
    std::optional<SidebarItem> opened() { return navigator.takeRequest(); }
};

} // namespace vantrel::testing
