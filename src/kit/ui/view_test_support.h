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

namespace vantrel::testing {

// Renders the widget and saves it as <name>.png in the screenshots folder.
inline QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(screenshotDir());
    QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

// A widget laid out at a width, shown offscreen, in one appearance.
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
