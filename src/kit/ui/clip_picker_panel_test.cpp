#include "kit/ui/clip_picker_panel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(ClipPickerPanel, FramesAreCentredAndCapped) {
    EXPECT_EQ(ClipPickerPanel::frameFor(QRect(0, 0, 1600, 1000)), QRect(440, 140, 720, 560));
    EXPECT_EQ(ClipPickerPanel::frameFor(QRect(0, 0, 1000, 600)).height(), 480);
    EXPECT_EQ(ClipPickerPanel::frameFor(QRect(1600, 0, 1000, 600)).x(), 1600 + 140);
}

TEST(ClipPickerPanel, KeysReachTheHookBeforeTheFocusedField) {
    ClipPickerPanel panel;
    auto* field = new QLineEdit;
    panel.setContent(field);
    QStringList seen;
    panel.onKey = [&](QKeyEvent& e) {
        seen << QString::number(e.key());
        return e.key() == Qt::Key_Down;
    };
    panel.show();
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(seen, (QStringList{QString::number(Qt::Key_Down), QString::number(Qt::Key_A)}));
    EXPECT_EQ(field->text(), "a");
    panel.resetHooks();
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_EQ(field->text(), "ab");
}
