/*
 * Turns byte counts into figures to show: a rate in a chosen unit and that unit's name, a short
 * rate with a K, M, G or T prefix, a per-second rate from a counter's growth, and a whole number
 * with commas. Bits step by 1000 and bytes by 1024.
 */
#include "kova/meters/mRate.h"

#include <cmath>

double RateInUnit(double bytesPerSecond, int32_t unit, bool bits) {
    // Units 0 to 3 only; any other gives 0.
    if (unit < 0 || unit > 3) return 0.0;
    if (bits) return bytesPerSecond * 8.0 / std::pow(1000.0, unit);
    return bytesPerSecond / std::pow(1024.0, unit);
}

QString RateUnitName(int32_t unit, bool bits) {
    static const char* const bytes[] = {"Byte/s", "KB/s", "MB/s", "GB/s"};
    static const char* const bitNames[] = {"bit/s", "Kbit/s", "Mbit/s", "Gbit/s"};
    if (unit < 0 || unit > 3) return QString();
    return QString::fromLatin1(bits ? bitNames[unit] : bytes[unit]);
}

QString CompactRate(double bytesPerSecond, bool bits) {
    static const char kPrefixes[] = {'K', 'M', 'G', 'T'};
    double value = bits ? bytesPerSecond * 8.0 : bytesPerSecond;
    if (!(value > 0.0)) return QStringLiteral("0");  // also NaN
    const double step = bits ? 1000.0 : 1024.0;
    int prefix = -1;
    // 999.5 would round to 1000: the next prefix shows it in fewer characters.
    while (value >= 999.5 && prefix < 3) {
        value /= step;
        ++prefix;
    }
    QString digits;
    // Example: 1,500,000 bytes/s becomes 1464.8, then 1.43 at prefix M, giving "1.4M". From 9.95
    // up, whole numbers.
    if (prefix >= 0 && value < 9.95)
        digits = QString::number(value, 'f', 1);
    else
        digits = QString::number(std::round(value), 'f', 0);
    return prefix < 0 ? digits : digits + QLatin1Char(kPrefixes[prefix]);
}

std::optional<double> PerSecond(uint64_t growth, int64_t elapsedNanoseconds) {
    // Zero or negative elapsed time has no rate.
    if (elapsedNanoseconds <= 0) return std::nullopt;
    return static_cast<double>(growth) * 1e9 / static_cast<double>(elapsedNanoseconds);
}

QString FormatWholeNumber(int64_t value) {
    // Negating through uint64_t keeps the lowest int64_t value exact.
    QString digits = QString::number(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    // 1234567 gets commas at 4, then 1: "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}
