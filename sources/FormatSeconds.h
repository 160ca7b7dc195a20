#pragma once

#include <QString>

// "hh:mm:ss" for a non-negative number of seconds; the hours have no upper limit.
QString FormatSeconds(int seconds);
