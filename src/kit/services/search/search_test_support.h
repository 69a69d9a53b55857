#pragma once

// Files for the search tests: real pictures and documents with chosen dates.

#include "platform/metadata/simulated_picture_recognition.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimeZone>
#include "kit/testing/test_environment.h"

#include <gtest/gtest.h>

namespace vantrel::testing {

inline QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()); }

inline void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A real PNG, different for every seed; returns its digest.
inline QString makePicture(const QString& path, int seed, const QDateTime& modified = at(2025, 1, 1)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | unsigned(unsigned(seed) * 2654435761u & 0xffffffu))));
    image.setPixel(0, 0, qRgb(seed & 0xff, (seed >> 8) & 0xff, 7));
    EXPECT_TRUE(image.save(path, "PNG"));
    setModified(path, modified);
    return SimulatedPictureRecognition::digestOf(path);
}

inline QString makeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = at(2025, 1, 1)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    setModified(path, modified);
    return SimulatedPictureRecognition::digestOf(path);
}

} // namespace vantrel::testing
