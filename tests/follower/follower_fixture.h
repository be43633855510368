#pragma once

// A follower on real temporary files with a window that records what it is asked to do.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "change_watches.h"
#include "follower/follower.h"
#include "lines_of.h"
#include "temp_dir.h"
#include "workers.h"

namespace quorv {

namespace fs = std::filesystem;

// Records what the follower asks of its window; holds the buffer the view would show.
class TRecordingWindow final : public TFollowerWindow {
public:
  void SetLines(std::shared_ptr<const TLineSource> lines) override {
    Shown = std::move(lines);
    ++SetLinesCalls;
  }
  void LinesChanged(std::size_t firstChanged) override { Changed.push_back(firstChanged); }
  void ScrollToEnd() override { ++Scrolls; }
  void SetTimerEnabled(bool enabled) override { Timer = enabled; }
  void UpdateCaption() override { ++Captions; }
  void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
  void RaiseAlert(const TAlert& alert) override {
    ++Alerts;
    Raised.push_back(alert);
  }
  void StatusChanged() override {
    ++Statuses;
    if (OnStatus) OnStatus();
  }

  TLines View() const { return Shown ? LinesOf(*Shown) : TLines{}; }

  std::shared_ptr<const TLineSource> Shown;
  int SetLinesCalls = 0;
  std::vector<std::size_t> Changed;
  int Scrolls = 0;
  bool Timer = false;
  int Captions = 0;
  std::vector<std::string> Messages;
  int Alerts = 0;
  std::vector<TAlert> Raised;
  int Statuses = 0;
  std::function<void()> OnStatus;
};

// The real file system, with hooks to act between the follower's calls or make them fail.
class THookedFileSystem final : public TFileSystem {
public:
  bool Exists(const std::string& path) const override { return FReal.Exists(path); }
  std::optional<TFileProbe> Probe(const std::string& path) const override {
    auto probe = FReal.Probe(path);
    if (AfterProbe) AfterProbe();
    return probe;
  }
  std::unique_ptr<TOpenFile> Open(const std::string& path) const override {
    if (BeforeOpen) BeforeOpen();
    auto file = FReal.Open(path);
    if (!file) return file;
    return std::make_unique<THookedFile>(std::move(file), *this);
  }

  std::function<void()> AfterProbe;
  std::function<void()> BeforeOpen;
  // Called by every read of an open file, on the thread that reads: from several threads at
  // once when a load reads in segments.
  std::function<void(std::uint64_t offset)> BeforeRead;
  std::atomic<bool> FailReads = false;

private:
  class THookedFile final : public TOpenFile {
  public:
    THookedFile(std::unique_ptr<TOpenFile> real, const THookedFileSystem& owner)
        : FRealFile(std::move(real)), FOwner(owner) {}
    std::optional<TFileProbe> Probe() const override { return FRealFile->Probe(); }
    std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<char> into) override {
      if (FOwner.FailReads) return std::nullopt;
      if (FOwner.BeforeRead) FOwner.BeforeRead(offset);
      return FRealFile->ReadAt(offset, into);
    }
    std::uint64_t DataFrom(std::uint64_t offset) const override {
      return FRealFile->DataFrom(offset);
    }

  private:
    std::unique_ptr<TOpenFile> FRealFile;
    const THookedFileSystem& FOwner;
  };
  TLocalFileSystem FReal;
};

class FollowerTest : public ::testing::Test {
protected:
  void Write(const std::string& bytes, const std::string& path = {}) {
    std::ofstream(path.empty() ? FPath : path, std::ios::binary | std::ios::trunc) << bytes;
  }
  void AppendBytes(const std::string& bytes) {
    std::ofstream(FPath, std::ios::binary | std::ios::app) << bytes;
  }
  void Watch(const TLines& words) {
    TLineBuffer buffer;
    for (const auto& w : words) buffer.Add(w);
    FFollower.SetWatchList(PhraseList(buffer));
  }

  // First, so that it is removed after the follower has let go of its files.
  TTempDir FFolder;
  fs::path FDir = FsPathOf(FFolder.Path());
  std::string FPath = FFolder.File("app.log");
  TRecordingWindow FWindow;
  THookedFileSystem FFiles;
  TInlineWorker FWorker;
  TFakeChangeWatch FChanges;
  TFollower FFollower{FWindow, FFiles, FWorker, &FChanges};
};

}  // namespace quorv
