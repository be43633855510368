#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QUrl>

namespace quorv {

// A file name as Qt gives it (the open dialog's choice) in the core's spelling of paths: the
// file system's bytes on POSIX systems; on Windows UTF-8 with the system's backslashes.
[[nodiscard]] std::string CorePath(const QString& name);

// The file a dropped URL names, in the core's spelling of paths; nullopt unless it is a file
// of this machine (on Windows, a file on a network share counts as one: the system opens it).
[[nodiscard]] std::optional<std::string> DroppedFilePath(const QUrl& url);

}  // namespace quorv
