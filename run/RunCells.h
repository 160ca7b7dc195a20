#pragma once

#include <QString>

// The cells of the two source tables that engine runs read and write.
enum RunFileColumn {
    kFilePath = 0,
    kFileDuration = 1,
    kFileStart = 2,
    kFileEnd = 3,
    kFileStatus = 4
};
enum RunDataColumn { kDataPath = 0, kDataDuration = 1, kDataStart = 2, kDataEnd = 3 };

// A number cell read back as the C library's atoi reads it: leading blanks, an optional
// sign, the leading decimal digits; anything else reads as 0. Saturates at the int range.
int cellNumber(const QString& cell);
