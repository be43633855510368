#pragma once

#include <string>

#include "platform/file_access.h"

namespace quorv {

enum class TFileRead {
  Read,        // every byte up to the size found at opening was handed on (or the sink stopped)
  Missing,     // empty path, no entry at the path, or a directory
  Unreadable,  // an entry that is no regular file (FIFO, socket, device), or open or read failed
};

// Reads the whole file at `path` into `sink`. Never blocks on a FIFO or device: those are
// Unreadable. Bytes appended while reading are not read.
[[nodiscard]] TFileRead ReadWholeFile(const std::string& path, TByteSink& sink);

struct TFileBytes {
  TFileRead State = TFileRead::Missing;
  std::string Bytes;  // the file's bytes when State is Read, else empty
};

[[nodiscard]] TFileBytes ReadFileBytes(const std::string& path);

}  // namespace quorv
