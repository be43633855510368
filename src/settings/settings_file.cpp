/*
 * Reads a whole file through a byte sink, and offers a sink that gathers the bytes in a string.
 * ReadFileBytes owns the string, lends it to the sink and trims it after a successful read.
 * ReadWholeFile tests for absence before opening, so that a missing file is a result and not an
 * error.
 */
#include "settings/settings_file.h"

#include <algorithm>

namespace quorv {
namespace {

class TStringSink final : public TByteSink {
public:
  explicit TStringSink(std::string& bytes) : FBytes(bytes) {}

  // Growing the string can move its storage, so a span from an earlier call must not be used after
  // this one.
  std::span<char> Room(std::size_t want) override {
    if (FBytes.size() < FUsed + want) FBytes.resize(FUsed + want);
    return {FBytes.data() + FUsed, want};
  }
  bool Take(std::size_t got) override {
    FUsed += got;
    return true;
  }
  std::size_t Used() const noexcept { return FUsed; }

private:
  std::string& FBytes;
  std::size_t FUsed = 0;
};

}  // namespace

TSettingsResult<TFileRead> ReadWholeFile(const std::string& path, TByteSink& sink) {
  const TLocalFileSystem files;
  if (!files.Exists(path)) return TFileRead::Missing;
  const std::unique_ptr<TOpenFile> file = files.Open(path);
  // A failed open leaves probe empty too, so one test below covers both failures.
  const std::optional<TFileProbe> probe = file ? file->Probe() : std::nullopt;
  // One piece of the whole size, so that the sink sizes its storage once.
  if (!probe || !ReadRange(*file, 0, probe->Size, sink,
                           static_cast<std::size_t>(std::max<std::uint64_t>(probe->Size, 1)))) {
    return SettingsError(TSettingsErrorKind::CannotOpen, path);
  }
  return TFileRead::Read;
}

TSettingsResult<std::optional<std::string>> ReadFileBytes(const std::string& path) {
  std::string bytes;
  TStringSink sink(bytes);
  const TSettingsResult<TFileRead> read = ReadWholeFile(path, sink);
  if (!read) return read.Error();
  if (read.Value() == TFileRead::Missing) return std::optional<std::string>();
  // Room that was asked for but not filled is cut off: with 10 bytes wanted and 7 taken, 7 remain.
  bytes.resize(sink.Used());
  return std::optional<std::string>(std::move(bytes));
}

}  // namespace quorv
