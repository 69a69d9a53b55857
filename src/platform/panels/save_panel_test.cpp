#include "platform/panels/save_panel.h"

#include "platform/dbus/dbus_bus.h"
#include "platform/dbus/testing/private_bus.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(ScriptedSavePanel, AnswersInOrderThenConfirmsTheProposedNameInItsFolder) {
    ScriptedSavePanel panel("/home/me/Documents");
    panel.enqueueAnswer(std::nullopt);
    panel.enqueueAnswer(QStringLiteral("Elsewhere/Report"));
    panel.enqueueAnswer(QStringLiteral("/tmp/report.PDF"));
    const SavePanelRequest pdf{QStringLiteral("Battery Report 16-12-2026.pdf"), {QStringLiteral("pdf")}};
    EXPECT_EQ(panel.runModal(pdf), std::nullopt);
    EXPECT_EQ(panel.runModal(pdf), QStringLiteral("/home/me/Documents/Elsewhere/Report.pdf"));
    EXPECT_EQ(panel.runModal(pdf), QStringLiteral("/tmp/report.PDF"));
    EXPECT_EQ(panel.runModal(pdf), QStringLiteral("/home/me/Documents/Battery Report 16-12-2026.pdf"));
    EXPECT_EQ(panel.shown().size(), 4u);
    EXPECT_EQ(panel.shown().front(), pdf);

    ScriptedSavePanel noFolder;
    EXPECT_EQ(noFolder.runModal(pdf), std::nullopt) << "nowhere to confirm: cancelled";
    noFolder.reveal(QStringLiteral("/tmp/a.pdf"));
    EXPECT_EQ(noFolder.revealed(), QStringList{QStringLiteral("/tmp/a.pdf")});
}

TEST(DesktopSavePanel, RevealAsksTheFileManagerToSelectTheFile) {
    vantrel::testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const QString path = QStringLiteral("/org/freedesktop/FileManager1");
    auto own = DbusBus::connect(bus.address());
    ASSERT_TRUE(own);
    EXPECT_FALSE(showItemInFileManager(*own, QStringLiteral("/tmp/x.pdf"))) << "no file manager yet";

    ASSERT_TRUE(bus.startMock(service, path, service));
    ASSERT_TRUE(bus.control(service, path, "AddMethod", {service, "ShowItems", "ass", "", ""}));
    EXPECT_TRUE(showItemInFileManager(*own, QStringLiteral("/tmp/Battery Report 16-12-2026.pdf")));
    const auto calls = bus.callsOf(service, path, "ShowItems");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value(0).toStringList(),
              QStringList{QStringLiteral("file:///tmp/Battery%20Report%2016-12-2026.pdf")});
}
