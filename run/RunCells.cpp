/*
 * Reads a cell's leading number in 64 bits, so that a long run of digits cannot overflow before
 * the int limits apply.
 */
#include "run/RunCells.h"

#include <algorithm>
#include <climits>

int cellNumber(const QString& cell)
{
    qsizetype i = 0;
    const qsizetype n = cell.size();
    while (i < n && (cell.at(i) == QLatin1Char(' ') ||
                     (cell.at(i) >= QLatin1Char('\t') && cell.at(i) <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < n && (cell.at(i) == QLatin1Char('+') || cell.at(i) == QLatin1Char('-'))) {
        negative = cell.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n && cell.at(i) >= QLatin1Char('0') && cell.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (cell.at(i).unicode() - '0');
        // The cap is one past INT_MAX so that "-2147483648" comes out exact; a positive value is
        // cut to 2147483647 at the end.
        if (value > qint64(INT_MAX) + 1)
            value = qint64(INT_MAX) + 1;
    }
    if (negative)
        return int(-value);
    return int(std::min<qint64>(value, INT_MAX));
}
