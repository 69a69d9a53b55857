#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace vantrel::plist {

// Property lists as QVariant trees: QVariantMap (dict), QVariantList (array),
// QString, bool, qint64, double, QDateTime (date), QByteArray (data).

// Parses a binary or XML property list; nothing when the bytes are neither.
std::optional<QVariant> parse(const QByteArray& bytes);

QByteArray toBinary(const QVariant& value);
QByteArray toXml(const QVariant& value);

} // namespace vantrel::plist
