#include "kit/services/files/format_bytes.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace vantrel {

namespace {

// `value` rounded to `digits` decimals, ties to even on its exact binary
// value. to_chars rounds exactly; the parse gives the double nearest to those
// decimals, which the locale then prints without further rounding.
double roundedTiesToEven(double value, int digits) {
    char buffer[400];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (written.ec != std::errc()) return value;
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}

} // namespace

QString formatBytes(double value, double base) {
    static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};
    double v = (value > 0 && std::isfinite(value)) ? value : 0;
    int unit = 0;
    while (v >= base && unit < 4) {
        v /= base;
        ++unit;
    }
    const double r = std::round(v * 10) / 10; // half away from zero
    const int digits = (unit != 0 && v < 20 && r != std::floor(r)) ? 1 : 0;
    const QString number = QLocale().toString(roundedTiesToEven(v, digits), 'f', digits);
    return number + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString formatFileBytes(std::int64_t bytes) {
    const QLocale locale;
    if (bytes < 1000) {
        const std::int64_t n = std::max<std::int64_t>(bytes, 0);
        return locale.toString(qlonglong(n)) + (n == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    static const int kDigits[] = {0, 1, 2, 2, 2};
    double v = double(bytes) / 1000;
    int unit = 0;
    while (v >= 999.5 && unit < 4) {
        v /= 1000;
        ++unit;
    }
    QString number = locale.toString(roundedTiesToEven(v, kDigits[unit]), 'f', kDigits[unit]);
    const QString point = locale.decimalPoint();
    if (kDigits[unit] > 0) {
        while (number.endsWith(QLatin1Char('0'))) number.chop(1);
        if (number.endsWith(point)) number.chop(point.size());
    }
    return number + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

} // namespace vantrel
