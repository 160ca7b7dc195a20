#pragma once

#include <QString>

// The number at the start of a text, read the way the C library's atoi reads it: leading
// white space skipped, an optional sign, then decimal digits up to the first other
// character; 0 when there is no digit. Values beyond the int range saturate.
int leadingNumber(const QString& text);
