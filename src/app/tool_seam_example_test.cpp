// The README's "How a tool joins" example, built and run against the real
// application object: the tool is seen by every surface, then leaves.
#include "app/vantrel_app.h"

#include "app/main_window.h"
#include "automation/catalog/automation_catalog.h"
#include "kit/base/qt_main_loop.h"
#include "kit/services/files/app_folders.h"
#include "kit/testing/test_environment.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/sidebar_item.h"
#include "platform/core/user_defaults.h"
#include "platform/core/xdg_places.h"
#include "platform/host/host_platform.h"
#include "automation/links/url_command_handler.h"
#include "shell/page_host.h"
#include "shell/shell_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// [how a tool joins]
#include "model/seam/tool_seam.h"

#include <QLabel>

namespace vantrel {

class WidgetDockStore final : public QObject {
    Q_OBJECT
public:
    bool isOn() const { return m_on; }
    void setOn(bool on) {
        m_on = on;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    bool m_on = false;
};

// Declared in tools/widget_dock/widget_dock.h and listed in app/tool_list.cpp.
std::unique_ptr<QObject> joinWidgetDock(ToolSeam& seam) {
    auto store = std::make_unique<WidgetDockStore>();
    WidgetDockStore* s = store.get();
    ToolHooks hooks;
    hooks.isOn = [s] { return s->isOn(); };
    hooks.setOn = [s](bool on) { s->setOn(on); };
    seam.join(ToolID::widgetDock, std::move(hooks), s);
    seam.setPage(ToolID::widgetDock, [] { return new QLabel(QStringLiteral("Widgets at the edge of your screen.")); });
    seam.setMenuItems(ToolID::widgetDock, [s] {
        return std::vector{MenuEntry::toggleItem(QStringLiteral("Widget Dock"), s->isOn(), [s](bool on) { s->setOn(on); })};
    });
    seam.addLinkHost(ToolID::widgetDock, QStringLiteral("dock-now"), [s](const QString&) { s->setOn(true); });
    return store;
}

} // namespace vantrel
// [end]

using namespace vantrel;

namespace {

QString readmeExample() {
    QFile readme(vantrel::testing::sourceDir() + "/README.md");
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const int start = text.indexOf("```cpp\n// [how a tool joins]");
    const int end = text.indexOf("// [end]\n```", start);
    return start < 0 || end < 0 ? QString() : text.mid(start + 7, end + 9 - (start + 7));
}

QString sourceExample() {
    QFile source(vantrel::testing::sourceDir() + "/src/app/tool_seam_example_test.cpp");
    if (!source.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(source.readAll());
    const int start = text.indexOf("// [how a tool joins]");
    const int end = text.indexOf("// [end]\n", start);
    return start < 0 || end < 0 ? QString() : text.mid(start, end - start + 9);
}

} // namespace

TEST(ToolSeamExample, TheReadmeShowsTheCodeThatIsBuilt) {
    const QString example = sourceExample();
    ASSERT_FALSE(example.isEmpty());
    EXPECT_EQ(readmeExample(), example);
}

TEST(ToolSeamExample, AToolJoinsEverySurfaceThroughTheSeamAndLeavesAgain) {
    QCoreApplication::setApplicationVersion("1.1.0");
    QtMainLoop loop;
    HostPlatform sim{PlatformRole::app, &loop, {AppFolders::releaseBundleIdentifier(), Backend::simulated, {}, nullptr}};
    AppFolders folders{*sim.platform().places, std::optional<QString>(sim.bundleIdentifier())};
    sim.platform().defaults->removePersistentDomain();
    VantrelApp app(sim.platform(), folders);
    ASSERT_FALSE(app.directory().isAvailable(ToolID::widgetDock));

    QObject* store = app.addTool(&joinWidgetDock);

    // The directory and the sidebar.
    EXPECT_TRUE(app.directory().isAvailable(ToolID::widgetDock));
    const auto visible = app.directory().visibleTools();
    EXPECT_NE(std::find(visible.begin(), visible.end(), ToolID::widgetDock), visible.end());
    app.directory().open(SidebarItem::tool(ToolID::widgetDock));
    EXPECT_EQ(app.mainWindow().shell()->current(), SidebarItem::tool(ToolID::widgetDock));
    bool pageShown = false;
    for (QLabel* label : app.mainWindow().shell()->pageHost()->findChildren<QLabel*>())
        pageShown |= label->text() == "Widgets at the edge of your screen.";
    EXPECT_TRUE(pageShown);

    // The menu-bar sources.
    auto items = app.menuBarSources().toolItems.find(ToolID::widgetDock);
    ASSERT_NE(items, app.menuBarSources().toolItems.end());
    ASSERT_EQ(items->second().size(), 1u);
    EXPECT_EQ(items->second()[0].title, "Widget Dock");

    // The automation catalogue and the link handler.
    nlohmann::json status;
    app.automationCatalog().statusReport(status);
    EXPECT_NE(status.dump().find("widgetDock"), std::string::npos) << status.dump();
    EXPECT_TRUE(app.links().hostHandlers().contains("dock-now"));

    app.removeTool(store);
    EXPECT_FALSE(app.directory().isAvailable(ToolID::widgetDock));
    EXPECT_FALSE(app.menuBarSources().toolItems.contains(ToolID::widgetDock));
    EXPECT_FALSE(app.links().hostHandlers().contains("dock-now"));
    nlohmann::json after;
    app.automationCatalog().statusReport(after);
    EXPECT_EQ(after.dump().find("widgetDock"), std::string::npos) << after.dump();
}

#include "tool_seam_example_test.moc"
