#pragma once

// Helpers for view tests: screenshots, finding widgets by text, clicking.

#include "kit/testing/test_environment.h"
#include "kit/ui/look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantrel::testing {

// Renders the widget and saves it as <name>.png in the screenshots folder.
inline QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(screenshotDir());
    QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

// "<suite>_<test>_<n>": a fresh screenshot name for the running test.
inline QString nextScreenshotName() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString base = info ? QString::fromStdString(std::string(info->test_suite_name()) + "_" + info->name())
                        : QStringLiteral("view");
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    return base + QLatin1Char('_') + QString::number(++counter);
}

// A widget laid out at a width, shown offscreen, in one appearance; what it
// shows is saved as a screenshot.
inline void showAt(QWidget* widget, int width, ColorScheme scheme = ColorScheme::light) {
    widget->setPalette(makePalette(scheme));
    widget->setAutoFillBackground(true);
    widget->resize(width, widget->heightForWidth(width) > 0 ? widget->heightForWidth(width) : widget->sizeHint().height());
    widget->show();
    QApplication::processEvents();
    if (widget->layout()) widget->layout()->activate();
    int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    widget->resize(width, std::max(h, widget->minimumSizeHint().height()));
    QApplication::processEvents();
    saveScreenshot(widget, nextScreenshotName());
}

template <class T = QAbstractButton>
T* findButton(QWidget* root, const QString& text) {
    for (T* b : root->findChildren<T*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

inline QLabel* findLabel(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

inline bool showsText(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(root)) return true;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisibleTo(root)) return true;
    return false;
}

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The widget's top-left corner in `root`'s coordinates.
inline QPoint positionIn(const QWidget* widget, const QWidget* root) { return widget->mapTo(root, QPoint(0, 0)); }

} // namespace vantrel::testing
