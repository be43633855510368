#include "command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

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

// The arguments that are no options, as bytes: the parser sees them decoded, which loses
// names that are not valid in the locale's encoding.
std::vector<std::string> PositionalBytes(int argc, const char* const* argv) {
  std::vector<std::string> found;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || !argument.starts_with('-') || argument == "-") {
      found.emplace_back(argument);
    }
  }
  return found;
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

QStringList Arguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

TCommandLine::TCommandLine(int argc, const char* const* argv) {
  QCommandLineParser parser;
  SetUp(parser);
  if (!parser.parse(Arguments(argc, argv))) {
    FAction = TAction::UsageError;
    FError = parser.errorText();
  } else if (parser.isSet(HelpOption())) {
    FAction = TAction::Help;
  } else if (parser.isSet(VersionOption())) {
    FAction = TAction::Version;
  } else if (parser.positionalArguments().size() > 1) {
    FAction = TAction::UsageError;
    FError = QStringLiteral("Only one FILE can be followed.");
  } else if (std::vector<std::string> files = PositionalBytes(argc, argv); !files.empty()) {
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
