#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quorv {

// Which file a path leads to: two probes with equal identities saw the same file.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};

struct TFileProbe {
  std::uint64_t Size = 0;
  TFileIdentity Identity;
};

// A regular file open for reading; others may read and write it meanwhile.
//
// Threads: ReadAt, Probe and DataFrom may be called from several threads at once (one file is
// read side by side by a load's segments, a search and the view's lines), so an implementation
// keeps no state, such as a file position, that one call changes and another depends on, or
// guards it. The file is destroyed on one thread, once every other call has returned.
class TOpenFile {
public:
  virtual ~TOpenFile() = default;
  // The open file's size and identity now; nullopt if it cannot be measured.
  [[nodiscard]] virtual std::optional<TFileProbe> Probe() const = 0;
  // Reads up to into.size() bytes at `offset`; 0 means the file ends there; nullopt on failure.
  // Any number of threads may read at once, each into its own `into`: no read moves a shared
  // file position.
  [[nodiscard]] virtual std::optional<std::size_t> ReadAt(std::uint64_t offset,
                                                          std::span<char> into) = 0;
  // Where bytes other than zeros may begin, at or after `offset`: the hole of a sparse file
  // before it reads as zeros. `offset` itself when that cannot be told; the file's end when
  // only a hole follows.
  [[nodiscard]] virtual std::uint64_t DataFrom(std::uint64_t offset) const { return offset; }
};

// The file calls the follower makes, as one seam so that tests can make them fail. It is called
// from one thread at a time; the files it opens may be shared between threads as TOpenFile
// allows.
class TFileSystem {
public:
  virtual ~TFileSystem() = default;
  // True when `path` names an entry that is not a directory (its dates play no part).
  [[nodiscard]] virtual bool Exists(const std::string& path) const = 0;
  // Size and identity of the regular file at `path`; nullopt when there is none to measure.
  [[nodiscard]] virtual std::optional<TFileProbe> Probe(const std::string& path) const = 0;
  // Opens the regular file at `path` for reading without blocking: a FIFO, socket, device or
  // directory gives nullptr, like a path that cannot be opened.
  [[nodiscard]] virtual std::unique_ptr<TOpenFile> Open(const std::string& path) const = 0;
};

// The real file system, through the operating system's calls (file_access_posix.cpp or
// file_access_win32.cpp, as the build chooses). Paths are the file system's bytes on POSIX
// systems and UTF-8 on Windows, where a path that is not valid UTF-8 names no file. On Windows
// a file is opened sharing read, write and delete access, so that its writer may go on
// writing, rename or delete it while it is open here.
class TLocalFileSystem final : public TFileSystem {
public:
  bool Exists(const std::string& path) const override;
  std::optional<TFileProbe> Probe(const std::string& path) const override;
  std::unique_ptr<TOpenFile> Open(const std::string& path) const override;
};

// Where a ranged read puts its bytes: Room gives space for at most `want` bytes (never empty
// when want > 0), Take receives how many of them arrived and returns false to stop reading.
// Zeros receives a run of zero bytes that were not read (a hole); by default they are handed
// over through Room and Take like read bytes.
class TByteSink {
public:
  virtual ~TByteSink() = default;
  virtual std::span<char> Room(std::size_t want) = 0;
  virtual bool Take(std::size_t got) = 0;
  virtual void Zeros(std::uint64_t count);
};

struct TRangeRead {
  std::uint64_t Arrived = 0;  // bytes handed to the sink
  bool Stopped = false;       // the sink asked to stop before the end
};

// Reads [from, to) of `file` into `sink` in pieces of at most `piece` bytes, never past `to`;
// holes the file reports are handed over as Zeros, unread. Fewer bytes arrive when the file now
// ends before `to`. nullopt when a read fails.
[[nodiscard]] std::optional<TRangeRead> ReadRange(TOpenFile& file, std::uint64_t from,
                                                  std::uint64_t to, TByteSink& sink,
                                                  std::size_t piece = std::size_t{8} << 20);

// The running executable's path as the file system spells it (UTF-8 on Windows); empty if it
// cannot be told.
[[nodiscard]] std::string ExecutablePath();

}  // namespace quorv
