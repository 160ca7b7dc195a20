#pragma once

// The one separator every path rule of the program uses ('\\' on Windows).
#ifdef Q_OS_WIN
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
