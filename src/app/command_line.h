#pragma once

#include <optional>
#include <string>

#include <QString>

namespace quorv {

// The program's command line: `quorv [FILE]`, `--help` (-h) and `--version` (-v). Parsed
// before any application object exists, so that the answers need no display.
class TCommandLine {
public:
  enum class TAction { Run, Help, Version, UsageError };

  TCommandLine(int argc, const char* const* argv);

  TAction Action() const noexcept { return FAction; }
  // For Run: the file to follow, as its bytes were given, made absolute against the current
  // folder (as a drop would name it) but not otherwise changed; nullopt without a FILE.
  const std::optional<std::string>& File() const noexcept { return FFile; }

  // For every action but Run: prints the help or the version to standard output, or the
  // usage error to standard error, and gives the exit status (0, or 2 for a usage error).
  // Takes the arguments again for the application object that the help text needs.
  int Answer(int argc, char** argv) const;

private:
  TAction FAction = TAction::Run;
  std::optional<std::string> FFile;
  QString FError;
};

}  // namespace quorv
