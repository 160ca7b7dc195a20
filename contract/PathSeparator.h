#pragma once

// The one separator every path rule of the program uses.
inline constexpr char kPathSeparator = '/';
