#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "follower/phrase_matcher.h"
#include "platform/file_access.h"
#include "text/line_buffer.h"

namespace quorv {

// The one message for every file that cannot be opened or read.
inline constexpr std::string_view KUnknownFileMessage = "I do not know file.";

// What the follower needs of its window. Calls arrive on the follower's thread, one at a time.
class TFollowerWindow {
public:
  virtual ~TFollowerWindow() = default;
  // The view shows `lines` from now on, whole. The follower may later hold a fresh buffer of its
  // own while the view keeps this one.
  virtual void SetLines(std::shared_ptr<const TLineSource> lines) = 0;
  // The buffer the view shows grew: lines from `firstChanged` on are new, or (the first) longer.
  virtual void LinesChanged(std::size_t firstChanged) = 0;
  virtual void ScrollToEnd() = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;
  // The caption shows the followed path (FilePath()).
  virtual void UpdateCaption() = 0;
  virtual void ShowMessage(std::string_view text) = 0;
  // A new line holds a watch phrase; called once per (line, phrase) pair.
  virtual void RaiseAlert() = 0;
};

enum class TFollowState {
  Idle,       // no file chosen, timer off
  Following,  // a file is loaded and polled
  Pending,    // waiting for the chosen file to exist
  Stopped,    // timer off after an Open was cancelled or a load failed
};

// The followed file: its full load, the once-a-second poll that appends new lines or reloads,
// and the watch-phrase alerts.
//
// Guarantees beyond a plain size watch: sizes are 64-bit; a grown file is read only up to the
// size just probed, so no byte is shown or matched twice; an unfinished last line is shown at
// once and later bytes extend it (a CR and LF split over two reads end one line); a different
// file at the path (another device or inode), or one whose bytes before the last size changed
// (found before and again after the new bytes are read), is reloaded whole; a file gone between
// the probe and the open counts as missing; only regular files are opened, so a FIFO or device
// never blocks.
class TFollower {
public:
  TFollower(TFollowerWindow& window, const TFileSystem& files);

  const std::string& FilePath() const noexcept { return FFilePath; }
  std::uint64_t LastSize() const noexcept { return FLastSize; }
  bool Pending() const noexcept { return FPending; }
  bool TimerEnabled() const noexcept { return FTimerEnabled; }
  TFollowState State() const noexcept;
  const TLineBuffer& Lines() const noexcept { return *FLines; }
  const TLineBuffer& WatchWords() const noexcept { return FWatchWords; }

  // Makes a copy of `words` the active watch list; ClearWatchWords empties it.
  void SetWatchWords(const TLineBuffer& words);
  void ClearWatchWords();

  // File > Open was started: the timer stops and the lines are dropped (the view keeps its text).
  void BeginOpen();
  // A file was chosen (dialog or drop): follow `path` from now on and load it.
  void OpenFile(std::string path);
  // Loads `path` whole, or marks it pending when no file is there (a load that succeeds ends
  // any waiting). On failure shows the message and leaves the timer and caption as they were,
  // with no lines held. The text loaded is not matched: it was there before the user chose to
  // follow it.
  void LoadFile(const std::string& path);
  // One poll: load a pending file that now exists, reload a shrunk, replaced or rewritten file,
  // or append what was added; raise an alert for each new line and phrase it holds. The lines a
  // poll loads whole (a rotated log's new text, a file that came into existence) count as new.
  void PollTick();

private:
  struct TTail {
    std::string Bytes;  // the file's bytes just before FLastSize
    bool Known = false;
  };
  struct TMatching {
    explicit TMatching(const TLineBuffer& words) : Matcher(words), Scanner(Matcher) {}
    TPhraseMatcher Matcher;
    TLineScanner Scanner;
  };
  // Where the scanner stands: at the end of line `Line`, `Fed` bytes into it, still unfinished.
  struct TOpenScan {
    std::size_t Line = 0;
    std::size_t Fed = 0;
  };

  // LoadFile; true when lines were loaded.
  bool Load(const std::string& path);
  // A poll's full load of the followed file, whose lines are then matched as new ones.
  void Reload();
  void EnableTimerAndCaption();
  void SetTimer(bool enabled);
  void ShowNewLines(std::size_t firstChanged);
  void ReadGrowth(std::uint64_t newSize);
  void MatchLines(std::size_t firstChanged, std::size_t fedBefore);
  // Whether the bytes before FLastSize are still those read (else the file was rewritten).
  enum class TTailCheck { Same, Rewritten, Failed };
  TTailCheck CheckTail(TOpenFile& file) const;
  // After a check that did not find the same bytes: reloads a rewritten file, reports a failure.
  void TailLost(TTailCheck check);
  void RememberTail(TOpenFile& file, std::string rolled, const TRangeRead& read,
                    std::uint64_t expected);

  TFollowerWindow& FWindow;
  const TFileSystem& FFiles;

  std::string FFilePath;
  std::uint64_t FLastSize = 0;
  bool FPending = false;
  bool FTimerEnabled = false;
  std::shared_ptr<TLineBuffer> FLines;
  bool FViewShowsLines = false;  // the view shows FLines (not an earlier buffer)
  TLineBuffer FWatchWords;
  std::unique_ptr<TMatching> FMatching;  // null while no phrase can match
  std::optional<TOpenScan> FOpenScan;
  std::optional<TFileIdentity> FIdentity;  // the file FLastSize and FTail belong to
  TTail FTail;
  std::vector<std::uint32_t> FFound;  // scratch for one line's phrases
};

}  // namespace quorv
