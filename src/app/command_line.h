#pragma once

#include <optional>
#include <string>

#include <QString>

namespace quorv {

// The program's command line: `quorv [FILE]`, `--help` (-h) and `--version` (-v), and Qt's
// standard options (-platform, -style, -reverse...), which are checked and left in the
// arguments for QApplication to take. Parsed before any application object exists, so that
// the answers need no display.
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
  // The program is named "quorv" in them, not by the path that started it.
  int Answer() const;

private:
  TAction FAction = TAction::Run;
  std::optional<std::string> FFile;
  QString FError;
};

}  // namespace quorv
