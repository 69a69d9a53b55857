#include "shell/global_shortcut_services.h"

#include "model/shortcuts/global_shortcut.h"

namespace vantrel {

ShortcutServices shortcutServices(std::shared_ptr<ShortcutStores> stores, const KeyboardLayouts* layouts,
                                  QObject* source) {
    ShortcutServices services;
    services.layouts = layouts;
    services.source = source;
    services.catalogue = [stores](ToolID tool) {
        std::vector<ShortcutEntry> out;
        for (const GlobalShortcut& g : GlobalShortcut::catalogue(tool, stores)) {
            ShortcutEntry e;
            e.id = g.id;
            e.tool = g.tool;
            e.title = g.title;
            e.group = g.group;
            e.clashName = g.clashName;
            e.get = g.get;
            if (g.set) e.set = [set = g.set](std::optional<KeyCombo> combo) { set(combo); };
            e.defaultCombo = g.defaultCombo;
            e.suspend = g.suspend;
            e.resume = g.resume;
            e.problem = g.problem;
            // The catalogue's own check covers the entry's rule, its tool's
            // other shortcuts and the app-wide clashes.
            e.validate = [g, stores](const KeyCombo& combo) { return GlobalShortcut::clashProblem(combo, g, stores); };
            e.note = g.note;
            out.push_back(std::move(e));
        }
        return out;
    };
    return services;
}

} // namespace vantrel
