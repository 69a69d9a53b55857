#include "platform/metadata/metadata_query.h"

#include <QDateTime>

namespace vantrel {

namespace {

QString quoted(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime)
        return QStringLiteral("$time.iso(") + value.toDateTime().toUTC().toString(Qt::ISODate) + QLatin1Char(')');
    if (value.metaType().id() == QMetaType::QString) {
        QString text = value.toString();
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return value.toString();
}

} // namespace

QString MetadataPredicate::format() const {
    switch (op) {
    case Op::contains: return key + QStringLiteral(" CONTAINS[cd] ") + quoted(value);
    case Op::equals: return key + QStringLiteral(" == ") + quoted(value);
    case Op::greaterOrEqual: return key + QStringLiteral(" >= ") + quoted(value);
    case Op::less: return key + QStringLiteral(" < ") + quoted(value);
    case Op::all:
    case Op::any: {
        QStringList parts;
        for (const auto& c : children) parts.append(c.children.empty() ? c.format() : QLatin1Char('(') + c.format() + QLatin1Char(')'));
        return parts.join(op == Op::all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    }
    return {};
}

bool MetadataPredicate::operator==(const MetadataPredicate& other) const {
    return op == other.op && key == other.key && value == other.value && children == other.children;
}

} // namespace vantrel
