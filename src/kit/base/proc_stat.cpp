#include "kit/base/proc_stat.h"

#include <QFile>

namespace vantrel {

std::optional<QByteArrayList> procStatFields(std::int64_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = file.readAll();
    // The name in parentheses may hold spaces and parentheses; the fields follow the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 > line.size()) return std::nullopt;
    return line.mid(close + 2).trimmed().split(' ');
}

} // namespace vantrel
