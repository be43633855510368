#pragma once

#include <optional>
#include <string>

#include "platform/file_access.h"
#include "settings/settings_result.h"

namespace quorv {

enum class TFileRead {
  Read,     // every byte up to the size found at opening was handed on (or the sink stopped)
  Missing,  // empty path, no entry at the path, or a directory
};

// Reads the whole file at `path` into `sink`. Never blocks on a FIFO or device. An entry that
// is no regular file (FIFO, socket, device), or a failed open or read, gives the error
// CannotOpen naming `path`. Bytes appended while reading are not read.
[[nodiscard]] TSettingsResult<TFileRead> ReadWholeFile(const std::string& path, TByteSink& sink);

// The bytes of the file at `path`, nullopt when it is Missing; errors as ReadWholeFile.
[[nodiscard]] TSettingsResult<std::optional<std::string>> ReadFileBytes(const std::string& path);

}  // namespace quorv
