#include "command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#ifdef _WIN32
#include "platform/win32_text.h"
#endif

namespace quorv {
namespace {

constexpr int KUsageErrorStatus = 2;

const QCommandLineOption& HelpOption() {
  static const QCommandLineOption option({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Show this help and exit."));
  return option;
}

const QCommandLineOption& VersionOption() {
  static const QCommandLineOption option({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Show the version and exit."));
  return option;
}

// The parser of the program's options; only --help and --version, neither with a value, so
// that an argument is an option exactly when it starts with '-', is longer than "-" and
// comes before the first "--".
void SetUp(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Follows a log file as other programs append to it and raises an alert when a new line "
      "holds a watch phrase."));
  parser.addOption(HelpOption());
  parser.addOption(VersionOption());
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("The file to follow from the start; one that does not exist yet is waited "
                     "for."),
      QStringLiteral("[FILE]"));
}

#ifdef _WIN32

// Windows hands main() its arguments in the ANSI code page, which cannot spell every name:
// they are taken from the wide command line instead, as UTF-8 like every path of the core.
std::vector<std::string> ArgumentBytes(int, const char* const*) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Of(wide[i]).value_or(std::string()));
  ::LocalFree(wide);
  return arguments;
}

QString ArgumentText(const std::string& argument) { return QString::fromStdString(argument); }

std::string Absolute(std::string path) {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*wide, error);
  if (error) return path;
  return Utf8Of(absolute.native()).value_or(path);
}

#else

std::vector<std::string> ArgumentBytes(int argc, const char* const* argv) {
  return {argv, argv + argc};
}

QString ArgumentText(const std::string& argument) {
  return QString::fromLocal8Bit(argument.data(), std::ssize(argument));
}

std::string Absolute(std::string path) {
  if (path.starts_with('/')) return path;
  std::vector<char> folder(4096);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return path;  // no current folder to name: keep the name as given
    folder.resize(folder.size() * 2);
  }
  std::string absolute(folder.data());
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute + path;
}

#endif

// The arguments that are no options, as bytes: the parser sees them decoded, which loses
// names that are not valid in the locale's encoding.
std::vector<std::string> PositionalBytes(const std::vector<std::string>& arguments) {
  std::vector<std::string> found;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument(arguments[i]);
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || !argument.starts_with('-') || argument == "-") {
      found.emplace_back(argument);
    }
  }
  return found;
}

QStringList Arguments(const std::vector<std::string>& bytes) {
  QStringList arguments;
  for (const std::string& argument : bytes) arguments.append(ArgumentText(argument));
  return arguments;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

TCommandLine::TCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string> arguments = ArgumentBytes(argc, argv);
  QCommandLineParser parser;
  SetUp(parser);
  if (!parser.parse(Arguments(arguments))) {
    FAction = TAction::UsageError;
    FError = parser.errorText();
  } else if (parser.isSet(HelpOption())) {
    FAction = TAction::Help;
  } else if (parser.isSet(VersionOption())) {
    FAction = TAction::Version;
  } else if (parser.positionalArguments().size() > 1) {
    FAction = TAction::UsageError;
    FError = QStringLiteral("Only one FILE can be followed.");
  } else if (std::vector<std::string> files = PositionalBytes(arguments); !files.empty()) {
    if (files.front().empty()) {
      FAction = TAction::UsageError;
      FError = QStringLiteral("The FILE name is empty.");
    } else {
      FFile = Absolute(std::move(files.front()));
    }
  }
}

int TCommandLine::Answer(int argc, char** argv) const {
  const QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  SetUp(parser);
  switch (FAction) {
    case TAction::Help:
      Print(stdout, parser.helpText());
      return 0;
    case TAction::Version:
      Print(stdout, QCoreApplication::applicationName() + u' ' +
                        QCoreApplication::applicationVersion() + u'\n');
      return 0;
    case TAction::UsageError:
      Print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                        .arg(QCoreApplication::applicationName(), FError));
      return KUsageErrorStatus;
    case TAction::Run:
      break;
  }
  return 0;
}

}  // namespace quorv
