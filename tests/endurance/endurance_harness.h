#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "follower/follower.h"
#include "log_lines.h"
#include "platform/change_watch.h"
#include "split_model.h"
#include "temp_dir.h"
#include "workers.h"

namespace quorv::endurance {

// How much work the endurance tests do: 1 normally, less under the sanitizers (which slow the
// follower down several times); QUORV_ENDURANCE_SCALE overrides both.
double Scale();
std::uint64_t Scaled(std::uint64_t count);

// The file from `from` to its end; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t from = 0);
void WriteWholeFile(const std::string& path, std::string_view bytes);
std::uint64_t FileSize(const std::string& path);

// How many (phrase, line) pairs a line gives: each phrase that occurs in it counts once.
std::size_t PhrasesIn(std::string_view line);

// Starts `argv` as a separate process with `output` (if >= 0) as its standard output and error.
// File descriptors the child needs must not be close-on-exec.
pid_t Spawn(const std::vector<std::string>& argv, int output = -1);

// Lines and bytes a writer had written when it answered.
struct TWriterCount {
  std::uint64_t Lines = 0;
  std::uint64_t Bytes = 0;
};

// A log_writer process appending to a file, controlled through a pipe.
class TWriterProcess {
public:
  // `options` are log_writer's (--seed=..., --style=...); the path, control and report pipes are
  // added here.
  TWriterProcess(const std::string& path, const std::vector<std::string>& options);
  ~TWriterProcess();
  TWriterProcess(const TWriterProcess&) = delete;
  TWriterProcess& operator=(const TWriterProcess&) = delete;

  // Stops the writer at its next write boundary (maybe inside a line), so the file holds still.
  std::optional<TWriterCount> Pause();
  void Resume();
  // Asks the writer to reopen its path after the current line, as after a log rotation.
  void HangUp() const;
  // Ends the writer after its current line and waits for the process; the count is nullopt if
  // it failed.
  std::optional<TWriterCount> Finish();
  pid_t Pid() const noexcept { return FPid; }

private:
  std::optional<TWriterCount> Answer(std::string_view word);
  bool Reap(int options);

  pid_t FPid = -1;
  int FControl = -1;
  int FReport = -1;
  std::string FPending;  // report bytes read but not yet taken
  std::optional<int> FExitStatus;
};

// An open file that remembers the bytes its reads returned, so that the lines a follower split
// can be read back as it read them, whatever the file holds by the time they are checked. Reads
// from several threads at once are remembered one after the other.
class TRecordingFile final : public TOpenFile {
public:
  explicit TRecordingFile(std::unique_ptr<TOpenFile> real) : FReal(std::move(real)) {}
  std::optional<TFileProbe> Probe() const override { return FReal->Probe(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<char> into) override;
  std::uint64_t DataFrom(std::uint64_t offset) const override { return FReal->DataFrom(offset); }
  // The bytes [from, to) as the last reads of them returned them; nullopt if some of them were
  // never read (or read as NULs only, which are not kept).
  std::optional<std::string> Recall(std::uint64_t from, std::uint64_t to) const;

private:
  void Remember(std::uint64_t offset, std::string_view bytes);

  std::unique_ptr<TOpenFile> FReal;
  mutable std::mutex FMutex;                   // guards FRead
  std::map<std::uint64_t, std::string> FRead;  // disjoint runs of bytes read, by offset
};

// The real file system, whose open files are recording ones.
class TRecordingFileSystem final : public TFileSystem {
public:
  bool Exists(const std::string& path) const override { return FReal.Exists(path); }
  std::optional<TFileProbe> Probe(const std::string& path) const override {
    return FReal.Probe(path);
  }
  std::unique_ptr<TOpenFile> Open(const std::string& path) const override {
    std::unique_ptr<TOpenFile> file = FReal.Open(path);
    if (!file) return nullptr;
    return std::make_unique<TRecordingFile>(std::move(file));
  }

private:
  TLocalFileSystem FReal;
};

// What a window records of the follower, and what the checks compare.
class TModelWindow final : public TFollowerWindow {
public:
  // What the view showed at one moment: enough to tell which lines a poll added.
  struct TSnapshot {
    std::size_t Count = 0;
    bool Open = false;  // the last line was unfinished
    std::string Last;   // the last line's bytes
  };

  void SetLines(std::shared_ptr<const TLineSource> lines) override;
  void LinesChanged(std::size_t firstChanged) override { FChanged = firstChanged; }
  void ScrollToEnd() override {}
  void SetTimerEnabled(bool enabled) override { FTimer = enabled; }
  void UpdateCaption() override {}
  void ShowMessage(std::string_view text) override { FMessages.emplace_back(text); }
  void RaiseAlert(const TAlert&) override { ++FAlerts; }
  void StatusChanged() override {}

  TSnapshot Snapshot() const;
  // Line `index` of the shown lines as the follower read it.
  std::string Recalled(std::size_t index) const { return RecalledFrom(FShown.get(), index); }
  // Line `index` of `lines`, lines the view was given, as the follower read it.
  static std::string RecalledFrom(const TLineSource* lines, std::size_t index);
  const TLineSource* Shown() const { return FShown.get(); }

  std::shared_ptr<const TLineSource> FShown;
  TSnapshot FLoaded;  // the view as the last SetLines gave it
  std::size_t FLoads = 0;
  std::optional<std::size_t> FChanged;  // the last LinesChanged
  std::uint64_t FAlerts = 0;
  bool FTimer = false;
  std::vector<std::string> FMessages;
};

// Figures for the report, printed by each test.
struct TFollowFigures {
  std::uint64_t Polls = 0;
  std::uint64_t Woken = 0;          // polls that ran the wake of a change notification
  std::uint64_t Reloads = 0;        // full loads by polls (the first load not counted)
  std::uint64_t LinesByGrowth = 0;  // lines that polls appended or extended
  std::uint64_t Alerts = 0;
  std::uint64_t PhraseLinesReloaded =
      0;  // lines holding a phrase that came with a reload (alerted)
};

// The real follower on the real file system, polled by the test and woken by the system's
// change notifications: a poll runs the follower's wake when one came, else a look. Every poll's
// alerts are checked against the lines that poll added: a poll that appends raises one alert per
// (line, phrase) for the lines it added, and for a line it finished only for the phrases not
// already in the part shown before; a poll that loads the file whole raises one alert per
// (line, phrase) of what it loaded, but when that text begins with the same finished first line
// as the text shown before (a rewrite), only for the lines holding a phrase that the text before
// did not hold, counting repeats.
class TCheckedFollower {
public:
  TCheckedFollower();
  void Open(const std::string& path);
  void Poll();
  // Polls while `busy` holds, at least every millisecond and whenever a change is told, at
  // most `limit` long; false on timeout.
  bool PollWhile(const std::function<bool()>& busy,
                 std::chrono::milliseconds limit = std::chrono::seconds(120));

  // Whether the view shows exactly `expected`; the failure names the first difference.
  testing::AssertionResult ViewIs(const std::vector<std::string_view>& expected) const;
  // Whether the view shows exactly the lines of the file now at `path`.
  testing::AssertionResult ViewIsFile(const std::string& path) const;
  // Whether every poll raised exactly the alerts its lines called for.
  testing::AssertionResult AlertsExact() const;

  const TFollower& Follower() const { return FFollower; }
  const TModelWindow& Window() const { return FWindow; }
  const TFollowFigures& Figures() const { return FFigures; }

private:
  // The lines holding a phrase of the text shown `before` the poll, when the text it `loaded`
  // whole begins with the same finished first line; empty otherwise.
  std::multiset<std::string> HeldByARewrite(const TModelWindow::TSnapshot& before,
                                            const TLineSource* shownBefore,
                                            const TModelWindow::TSnapshot& loaded) const;

  TModelWindow FWindow;
  TRecordingFileSystem FFiles;
  TInlineWorker FWorker;
  TPostedQueue FWakes;  // the change watch's calls, run by Poll
  TSystemChangeWatch FChanges;
  TFollower FFollower;
  TFollowFigures FFigures;
  std::uint64_t FAlertFaults = 0;
  std::string FFirstAlertFault;
};

// The real logrotate, run on one log with a generated configuration in a private folder.
class TLogrotate {
public:
  // `directives` go inside the log's block (e.g. "copytruncate").
  TLogrotate(const TTempDir& folder, const std::string& log, const std::string& directives);
  // Runs `logrotate -f` once, calling `meanwhile` repeatedly until it has ended.
  testing::AssertionResult Rotate(const std::function<void()>& meanwhile);

private:
  std::string FConfig;
  std::string FState;
  std::string FOutput;
};

// Prints a figure line that the test log keeps ("[ figures ] name: value ...").
void PrintFigures(std::string_view test, const TCheckedFollower& follower,
                  std::uint64_t linesWritten, std::string_view extra = {});

}  // namespace quorv::endurance
