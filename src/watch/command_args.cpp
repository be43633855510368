/*
 * Splits a command in one pass over its bytes, with one flag for being inside quotes and one for
 * an argument having begun.
 */
#include "watch/command_args.h"

namespace quorv {

std::optional<std::vector<std::string>> SplitCommand(std::string_view command) {
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < command.size() &&
                 (command[i + 1] == '"' || command[i + 1] == '\\')) {
        arg += command[++i];
      } else {
        arg += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(std::move(arg));
      // A moved-from string has an unspecified value, so it is emptied before the next argument.
      arg.clear();
      inArg = false;
    } else {
      // Set for an opening quote too, so `""` yields an argument though no byte is added.
      inArg = true;
      if (c == '"') {
        quoted = true;
      } else {
        arg += c;
      }
    }
  }
  if (quoted) return std::nullopt;
  if (inArg) args.push_back(std::move(arg));
  return args;
}

}  // namespace quorv
