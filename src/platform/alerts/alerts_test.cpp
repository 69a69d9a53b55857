#include "platform/alerts/alerts.h"
#include "platform/alerts/qt_alerts.h"

#include "kit/testing/test_environment.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(ScriptedAlerts, AnswersFromTheQueueThenTheFirstButtonAndRecordsEverything) {
    ScriptedAlerts alerts;
    alerts.enqueueAnswer(1);
    const AlertRequest request{AlertStyle::critical, "Delete?", "It cannot be undone.", {"Delete", "Cancel"}};
    EXPECT_EQ(alerts.runModal(request), 1);
    EXPECT_EQ(alerts.runModal(request), 0);
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[0].messageText, "Delete?");
    EXPECT_EQ(alerts.shown()[0].buttons, (QStringList{"Delete", "Cancel"}));
}

TEST(ScriptedAlerts, EchoPrintsOneLinePerAlert) {
    ScriptedAlerts alerts(true);
    ::testing::internal::CaptureStderr();
    alerts.runModal({AlertStyle::warning, "First", "More text", {}});
    alerts.runModal({AlertStyle::warning, "Second", "", {}});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "alert: First | More text\nalert: Second | \n");
}

TEST(MakeAlerts, ScriptedWhenTheEnvironmentAsks) {
    qputenv("VANTREL_SCRIPTED_ALERTS", "1");
    auto scripted = makeAlerts();
    EXPECT_NE(dynamic_cast<ScriptedAlerts*>(scripted.get()), nullptr);
    qunsetenv("VANTREL_SCRIPTED_ALERTS");
    auto real = makeAlerts();
    EXPECT_NE(dynamic_cast<QtAlerts*>(real.get()), nullptr);
}

TEST(QtAlerts, BuildsTheDialogWithButtonsInOrder) {
    auto box = QtAlerts::makeMessageBox({AlertStyle::informational, "Title text", "Details", {"Save", "Don't Save", "Cancel"}});
    EXPECT_EQ(box->text(), "Title text");
    EXPECT_EQ(box->informativeText(), "Details");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Save", "Don't Save", "Cancel"}));
    EXPECT_EQ(box->defaultButton()->text(), "Save");
    EXPECT_EQ(box->escapeButton()->text(), "Cancel");

    auto plain = QtAlerts::makeMessageBox({AlertStyle::warning, "Only", "", {}});
    ASSERT_EQ(plain->buttons().size(), 1);
    EXPECT_EQ(plain->buttons()[0]->text(), "OK");
    EXPECT_EQ(plain->escapeButton(), plain->buttons()[0]);
    plain->show();
    QApplication::processEvents();
    plain->grab().save(vantrel::testing::screenshotDir() + "/alert_plain.png");
}

TEST(QtAlerts, RunModalReturnsTheIndexOfTheButtonClicked) {
    QtAlerts alerts;
    // Queued, so it runs inside the dialog's own event loop.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == "Second") b->click();
            }
        },
        Qt::QueuedConnection);
    EXPECT_EQ(alerts.runModal({AlertStyle::warning, "Pick", "", {"First", "Second", "Third"}}), 1);
}
