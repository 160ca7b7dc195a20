#pragma once

#include <QString>

// The private folder that holds the channel sockets: $XDG_RUNTIME_DIR/reelpress, or
// <temp>/reelpress-<uid>. It is created with mode 0700; a folder owned by another
// user or open to group or others is refused, and nothing is sent or accepted there.
namespace RuntimeFolder
{

// The folder path, or an empty string with *error set when it cannot be used.
QString path(QString* error = nullptr);

} // namespace RuntimeFolder
