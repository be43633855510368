#include "settings/settings_file.h"

#include <algorithm>

namespace quorv {
namespace {

class TStringSink final : public TByteSink {
public:
  explicit TStringSink(std::string& bytes) : FBytes(bytes) {}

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

TFileRead ReadWholeFile(const std::string& path, TByteSink& sink) {
  const TLocalFileSystem files;
  if (!files.Exists(path)) return TFileRead::Missing;
  const std::unique_ptr<TOpenFile> file = files.Open(path);
  if (!file) return TFileRead::Unreadable;
  const std::optional<TFileProbe> probe = file->Probe();
  if (!probe) return TFileRead::Unreadable;
  // One piece of the whole size, so that the sink sizes its storage once.
  const auto piece = static_cast<std::size_t>(std::max<std::uint64_t>(probe->Size, 1));
  if (!ReadRange(*file, 0, probe->Size, sink, piece)) return TFileRead::Unreadable;
  return TFileRead::Read;
}

TFileBytes ReadFileBytes(const std::string& path) {
  TFileBytes result;
  TStringSink sink(result.Bytes);
  result.State = ReadWholeFile(path, sink);
  if (result.State == TFileRead::Read) {
    result.Bytes.resize(sink.Used());
  } else {
    result.Bytes.clear();
  }
  return result;
}

}  // namespace quorv
