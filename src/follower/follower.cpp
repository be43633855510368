#include "follower/follower.h"

#include <algorithm>
#include <new>
#include <span>
#include <utility>

namespace quorv {
namespace {

// How many bytes before the last size are kept to tell a grown file from a rewritten one.
constexpr std::size_t KTailSize = 64;

void RollTail(std::string& tail, std::span<const char> bytes) {
  if (bytes.size() >= KTailSize) {
    tail.assign(bytes.end() - KTailSize, bytes.end());
    return;
  }
  tail.append(bytes.data(), bytes.size());
  if (tail.size() > KTailSize) tail.erase(0, tail.size() - KTailSize);
}

// Reads a file's bytes straight into a line buffer, keeping the last bytes seen, and stops at
// the first NUL, after which nothing of the read is looked at.
class TLineSink final : public TByteSink {
public:
  TLineSink(TLineBuffer& lines, std::string& tail) : FLines(lines), FTail(tail) {}

  std::span<char> Room(std::size_t want) override {
    FRoom = FLines.Reserve(want);
    return FRoom;
  }

  bool Take(std::size_t got) override {
    RollTail(FTail, FRoom.first(got));
    return !FLines.Commit(got).StoppedAtNul;
  }

private:
  TLineBuffer& FLines;
  std::string& FTail;
  std::span<char> FRoom;
};

// ReadRange, where running out of memory for the lines fails the read like a refusing file.
std::optional<TRangeRead> ReadLines(TOpenFile& file, std::uint64_t from, std::uint64_t to,
                                    TByteSink& sink) {
  try {
    return ReadRange(file, from, to, sink);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// The `length` bytes before `end`; nullopt when the read fails, fewer bytes when the file
// now ends sooner.
std::optional<std::string> ReadBefore(TOpenFile& file, std::uint64_t end, std::size_t length) {
  std::string bytes(length, '\0');
  const std::optional<std::size_t> got = file.ReadAt(end - length, bytes);
  if (!got) return std::nullopt;
  bytes.resize(*got);
  return bytes;
}

}  // namespace

TFollower::TFollower(TFollowerWindow& window, const TFileSystem& files)
    : FWindow(window), FFiles(files), FLines(std::make_shared<TLineBuffer>()) {}

TFollowState TFollower::State() const noexcept {
  if (!FTimerEnabled) return FFilePath.empty() ? TFollowState::Idle : TFollowState::Stopped;
  return FPending ? TFollowState::Pending : TFollowState::Following;
}

void TFollower::SetWatchWords(const TLineBuffer& words) {
  FWatchWords.Clear();
  FWatchWords.Append(words);
  FMatching.reset();
  FOpenScan.reset();
  auto matching = std::make_unique<TMatching>(FWatchWords);
  if (!matching->Matcher.Empty()) FMatching = std::move(matching);
}

void TFollower::ClearWatchWords() { SetWatchWords(TLineBuffer{}); }

void TFollower::BeginOpen() {
  SetTimer(false);
  FLines = std::make_shared<TLineBuffer>();
  FViewShowsLines = false;
  FOpenScan.reset();
}

void TFollower::OpenFile(std::string path) {
  FFilePath = std::move(path);
  LoadFile(FFilePath);
}

void TFollower::LoadFile(const std::string& path) { Load(path); }

bool TFollower::Load(const std::string& path) {
  const std::unique_ptr<TOpenFile> file = FFiles.Exists(path) ? FFiles.Open(path) : nullptr;
  // A file gone between the look and the open (a rotation renamed it) is missing as well.
  if (!file && !FFiles.Exists(path)) {
    FPending = true;
    EnableTimerAndCaption();
    return false;
  }
  FLines = std::make_shared<TLineBuffer>();
  FViewShowsLines = false;
  FOpenScan.reset();
  const std::optional<TFileProbe> probe = file ? file->Probe() : std::nullopt;
  if (!probe) {
    FWindow.ShowMessage(KUnknownFileMessage);
    return false;
  }
  FLastSize = probe->Size;
  FIdentity = probe->Identity;
  FTail = {};
  std::string rolled;
  TLineSink sink(*FLines, rolled);
  const std::optional<TRangeRead> read = ReadLines(*file, 0, FLastSize, sink);
  if (!read) {
    FLines = std::make_shared<TLineBuffer>();
    FWindow.ShowMessage(KUnknownFileMessage);
    return false;
  }
  RememberTail(*file, std::move(rolled), *read, FLastSize);
  // Nothing waits any more: a poll must not load (and match) again what was just loaded.
  FPending = false;
  FWindow.SetLines(FLines);
  FViewShowsLines = true;
  FWindow.ScrollToEnd();
  EnableTimerAndCaption();
  return true;
}

void TFollower::Reload() {
  if (Load(FFilePath) && FMatching) MatchLines(0, 0);
}

void TFollower::PollTick() {
  if (FPending) {
    if (!FFiles.Exists(FFilePath)) return;
    Reload();
    FPending = false;
  }
  const std::optional<TFileProbe> probe = FFiles.Probe(FFilePath);
  if (!probe) return;
  if (FIdentity && probe->Identity != *FIdentity) {
    Reload();
    return;
  }
  if (probe->Size == FLastSize) return;
  if (probe->Size < FLastSize) {
    Reload();
    return;
  }
  ReadGrowth(probe->Size);
}

void TFollower::ReadGrowth(std::uint64_t newSize) {
  const std::unique_ptr<TOpenFile> file = FFiles.Open(FFilePath);
  if (!file) {
    // Gone since the probe (deleted, or renamed by a rotation): the next poll sees what follows.
    if (FFiles.Exists(FFilePath)) FWindow.ShowMessage(KUnknownFileMessage);
    return;
  }
  if (const TTailCheck before = CheckTail(*file); before != TTailCheck::Same) {
    TailLost(before);
    return;
  }
  TLineBuffer& lines = *FLines;
  const bool wasOpen = lines.LastLineOpen();
  const std::size_t firstChanged = wasOpen ? lines.Count() - 1 : lines.Count();
  const std::size_t fedBefore = wasOpen ? lines.Line(firstChanged).size() : 0;
  const TLineBuffer::TMark mark = lines.Mark();
  std::string rolled = FTail.Bytes;
  TLineSink sink(lines, rolled);
  const std::optional<TRangeRead> read = ReadLines(*file, FLastSize, newSize, sink);
  // What was read counts only if the bytes before the last size are still there: a file cut
  // and regrown during the read (copytruncate with a busy writer) gave bytes of another text.
  const TTailCheck after = read ? CheckTail(*file) : TTailCheck::Failed;
  if (after != TTailCheck::Same) {
    lines.Rollback(mark);
    TailLost(after);
    return;
  }
  const std::uint64_t expected = newSize - FLastSize;
  FLastSize = newSize;
  RememberTail(*file, std::move(rolled), *read, expected);
  if (FMatching) {
    MatchLines(firstChanged, fedBefore);
  } else {
    FOpenScan.reset();
  }
  ShowNewLines(firstChanged);
  FWindow.ScrollToEnd();
}

void TFollower::MatchLines(std::size_t firstChanged, std::size_t fedBefore) {
  const TLineBuffer& lines = *FLines;
  TLineScanner& scanner = FMatching->Scanner;
  for (std::size_t i = firstChanged; i < lines.Count(); ++i) {
    std::string_view line = lines.Line(i);
    FFound.clear();
    if (i == firstChanged && fedBefore > 0) {
      // Phrases already in the part of the line seen before raise no second alert.
      const bool resumable = FOpenScan && FOpenScan->Line == i && FOpenScan->Fed == fedBefore;
      if (!resumable) {
        scanner.BeginLine();
        scanner.Feed(line.substr(0, fedBefore), FFound);
        FFound.clear();
      }
      line.remove_prefix(fedBefore);
    } else {
      scanner.BeginLine();
    }
    scanner.Feed(line, FFound);
    std::sort(FFound.begin(), FFound.end());
    for (std::size_t n = 0; n < FFound.size(); ++n) FWindow.RaiseAlert();
  }
  FOpenScan.reset();
  if (lines.LastLineOpen())
    FOpenScan = TOpenScan{lines.Count() - 1, lines.Line(lines.Count() - 1).size()};
}

void TFollower::ShowNewLines(std::size_t firstChanged) {
  if (FViewShowsLines) {
    FWindow.LinesChanged(firstChanged);
    return;
  }
  FWindow.SetLines(FLines);
  FViewShowsLines = true;
}

TFollower::TTailCheck TFollower::CheckTail(TOpenFile& file) const {
  if (!FTail.Known) return TTailCheck::Rewritten;
  if (FTail.Bytes.empty()) return TTailCheck::Same;
  const std::optional<std::string> now = ReadBefore(file, FLastSize, FTail.Bytes.size());
  if (!now) return TTailCheck::Failed;
  return *now == FTail.Bytes ? TTailCheck::Same : TTailCheck::Rewritten;
}

void TFollower::TailLost(TTailCheck check) {
  if (check == TTailCheck::Rewritten) {
    Reload();
  } else {
    FWindow.ShowMessage(KUnknownFileMessage);
  }
}

void TFollower::RememberTail(TOpenFile& file, std::string rolled, const TRangeRead& read,
                             std::uint64_t expected) {
  FTail = {};
  if (read.Stopped) {
    // A NUL ended the read before the end: fetch the last bytes themselves.
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(KTailSize, FLastSize));
    std::optional<std::string> bytes = ReadBefore(file, FLastSize, length);
    if (bytes && bytes->size() == length) FTail = {std::move(*bytes), true};
  } else if (read.Arrived == expected) {
    FTail = {std::move(rolled), true};
  }
  // Otherwise the file was cut short meanwhile and the tail stays unknown, so that the next
  // growth reloads the file whole.
}

void TFollower::EnableTimerAndCaption() {
  SetTimer(true);
  FWindow.UpdateCaption();
}

void TFollower::SetTimer(bool enabled) {
  FTimerEnabled = enabled;
  FWindow.SetTimerEnabled(enabled);
}

}  // namespace quorv
