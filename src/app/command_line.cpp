#include "command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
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

// The options QApplication takes out of the arguments as it starts, those of the windowing
// systems included (-display, -geometry... on X11). They are accepted here and left to it.
struct TQtOption {
  enum class TValue { None, Next, NextOrAttached };  // "-style fusion" or "-style=fusion"
  const char* Name;
  TValue Value;
};

constexpr TQtOption KQtOptions[] = {
    {"platform", TQtOption::TValue::Next},
    {"platformpluginpath", TQtOption::TValue::Next},
    {"platformtheme", TQtOption::TValue::Next},
    {"plugin", TQtOption::TValue::Next},
    {"qwindowgeometry", TQtOption::TValue::Next},
    {"qwindowicon", TQtOption::TValue::Next},
    {"qwindowtitle", TQtOption::TValue::Next},
    {"session", TQtOption::TValue::Next},
    {"style", TQtOption::TValue::NextOrAttached},
    {"stylesheet", TQtOption::TValue::NextOrAttached},
    {"qmljsdebugger", TQtOption::TValue::NextOrAttached},
    {"display", TQtOption::TValue::Next},
    {"geometry", TQtOption::TValue::Next},
    {"title", TQtOption::TValue::Next},
    {"icon", TQtOption::TValue::Next},
    {"name", TQtOption::TValue::Next},
    {"visual", TQtOption::TValue::Next},
    {"reverse", TQtOption::TValue::None},
    {"widgetcount", TQtOption::TValue::None},
    {"testability", TQtOption::TValue::None},
    {"nograb", TQtOption::TValue::None},
    {"dograb", TQtOption::TValue::None},
};

// The name of the option an argument gives ("-style=fusion" and "--style" give "style"), or
// empty for an argument that is no option.
std::string_view OptionName(std::string_view argument) {
  if (!argument.starts_with('-') || argument == "-") return {};
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return argument.substr(0, argument.find('='));
}

// The Qt option an argument gives, or nullptr.
const TQtOption* QtOption(std::string_view argument) {
  const std::string_view name = OptionName(argument);
  const auto* found = std::ranges::find_if(
      KQtOptions, [name](const TQtOption& o) { return !name.empty() && name == o.Name; });
  return found == std::ranges::end(KQtOptions) ? nullptr : found;
}

bool HasAttachedValue(std::string_view argument) {
  return argument.find('=') != std::string_view::npos;
}

// Whether the argument is an option whose value is the next argument.
bool ValueFollows(std::string_view argument) {
  const TQtOption* option = QtOption(argument);
  return option != nullptr && option->Value != TQtOption::TValue::None &&
         !HasAttachedValue(argument);
}

// The parser of the program's options and of Qt's, which it hides from the help. Every option
// name is a word after one dash or two, so that an argument is an option exactly when it
// starts with '-', is longer than "-" and comes before the first "--"; it takes the next
// argument as its value exactly when ValueFollows says so.
void SetUp(QCommandLineParser& parser) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Follows a log file as other programs append to it and raises an alert when a new line "
      "holds a watch phrase.\nTakes Qt's standard options too, such as -platform, -style and "
      "-reverse."));
  parser.addOption(HelpOption());
  parser.addOption(VersionOption());
  for (const TQtOption& qt : KQtOptions) {
    QCommandLineOption option(QLatin1String(qt.Name));
    if (qt.Value != TQtOption::TValue::None) option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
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

// The arguments split as the parser reads them: the options before "--" as they were typed,
// and as bytes the arguments that are neither options nor their values (the parser sees them
// decoded, which loses names that are not valid in the locale's encoding).
struct TSplitArguments {
  std::vector<std::string_view> Options;
  std::vector<std::string> Positional;
};

TSplitArguments Split(const std::vector<std::string>& arguments) {
  TSplitArguments split;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument(arguments[i]);
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || OptionName(argument).empty()) {
      split.Positional.emplace_back(argument);
    } else {
      split.Options.push_back(argument);
      if (ValueFollows(argument)) ++i;
    }
  }
  return split;
}

// The first fault of the options that the parser would not tell as the user typed it: an
// unknown option, named as typed ("--frobnicate", "-x"), or a value after '=' that Qt would
// not read there ("-platform=xcb"). Empty when there is none.
QString OptionError(const TSplitArguments& split, const QStringList& unknown) {
  for (const std::string_view option : split.Options) {
    const std::string_view typed = option.substr(0, option.find('='));
    if (!unknown.isEmpty() && ArgumentText(std::string(OptionName(option))) == unknown.front()) {
      return QStringLiteral("Unknown option '%1'.").arg(ArgumentText(std::string(typed)));
    }
    const TQtOption* qt = QtOption(option);
    if (qt != nullptr && HasAttachedValue(option) &&
        qt->Value != TQtOption::TValue::NextOrAttached) {
      return QStringLiteral("Unexpected value after '%1'.").arg(ArgumentText(std::string(typed)));
    }
  }
  return {};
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
  const TSplitArguments split = Split(arguments);
  const bool parsed = parser.parse(Arguments(arguments));
  if (const QString error = OptionError(split, parser.unknownOptionNames()); !error.isEmpty()) {
    FAction = TAction::UsageError;
    FError = error;
  } else if (!parsed) {
    FAction = TAction::UsageError;
    FError = parser.errorText();
  } else if (parser.isSet(HelpOption())) {
    FAction = TAction::Help;
  } else if (parser.isSet(VersionOption())) {
    FAction = TAction::Version;
  } else if (parser.positionalArguments().size() > 1) {
    FAction = TAction::UsageError;
    FError = QStringLiteral("Only one FILE can be followed.");
  } else if (!split.Positional.empty()) {
    if (split.Positional.front().empty()) {
      FAction = TAction::UsageError;
      FError = QStringLiteral("The FILE name is empty.");
    } else {
      FFile = Absolute(split.Positional.front());
    }
  }
}

int TCommandLine::Answer() const {
  // Started as "quorv" whatever path started it, so that the help and the messages name it so.
  static char name[] = "quorv";
  static char* arguments[] = {name, nullptr};
  static int count = 1;
  const QCoreApplication application(count, arguments);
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
