#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorv {

// A rule's Command as a program and its arguments, split without a shell: spaces and tabs
// separate arguments; a double-quoted part belongs to the argument it stands in, blanks and
// all ("" is an empty argument), and inside it `\"` and `\\` stand for `"` and `\` (any other
// backslash is itself). Nothing else is special: no variables, globbing or `~`, and outside
// quotes a backslash is an ordinary byte. An empty vector for a command of blanks only;
// nullopt when a quote is not closed.
[[nodiscard]] std::optional<std::vector<std::string>> SplitCommand(std::string_view command);

}  // namespace quorv
