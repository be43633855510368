/*
 * Checks how SplitCommand turns one command string into a list of arguments, or into nullopt when
 * a double quote is left open. Each row of the table is one test that compares the whole result,
 * so the number, order and bytes of the arguments all count.
 */
#include "watch/command_args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorv {
namespace {

using TArgs = std::optional<std::vector<std::string>>;

struct TSplitCase {
  const char* Name;
  std::string Command;
  // An empty list is a result too, that of a command with nothing but blanks; nullopt stands for
  // an unclosed quote.
  TArgs Args;
};

void PrintTo(const TSplitCase& c, std::ostream* out) { *out << c.Name; }

class SplitCommandTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitCommandTest, Splits) {
  const TSplitCase& c = GetParam();
  EXPECT_EQ(SplitCommand(c.Command), c.Args);
}

// A backslash escapes a quote or a backslash only inside quotes. In a\"b c" it stands outside, so
// it is kept and the quote opens a group, which gives a\b c. In run "a\" the second quote is
// escaped, so the group stays open.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandTest,
    ::testing::Values(
        TSplitCase{"Empty", "", TArgs{std::vector<std::string>()}},
        TSplitCase{"BlanksOnly", " \t ", TArgs{std::vector<std::string>()}},
        TSplitCase{"ProgramAlone", "/bin/true", TArgs{{"/bin/true"}}},
        TSplitCase{"BlanksSeparate", "  page  --team\tstorage ",
                   TArgs{{"page", "--team", "storage"}}},
        TSplitCase{"QuotesGroup", "run \"a b\"  c", TArgs{{"run", "a b", "c"}}},
        TSplitCase{"QuotesJoinTheirNeighbours", "a\"b c\"d", TArgs{{"ab cd"}}},
        TSplitCase{"EmptyQuotesAreAnArgument", "run \"\" x", TArgs{{"run", "", "x"}}},
        TSplitCase{"EscapedQuoteAndBackslash", R"(say "a \"b\" \\ c")",
                   TArgs{{"say", R"(a "b" \ c)"}}},
        TSplitCase{"OtherBackslashInQuotesKept", R"("C:\Program Files\x.exe" \n)",
                   TArgs{{R"(C:\Program Files\x.exe)", R"(\n)"}}},
        TSplitCase{"BackslashOutsideQuotesIsPlain", R"(a\"b c")", TArgs{{R"(a\b c)"}}},
        TSplitCase{
            "ShellSignsArePlain", "echo $HOME ~ *.log ; rm | x > y 'q r'",
            TArgs{{"echo", "$HOME", "~", "*.log", ";", "rm", "|", "x", ">", "y", "'q", "r'"}}},
        TSplitCase{"Utf8Kept", "notify \"ディスク 満杯\"", TArgs{{"notify", "ディスク 満杯"}}},
        TSplitCase{"OpenQuote", "run \"a b", std::nullopt},
        TSplitCase{"EscapedQuoteLeavesItOpen", R"(run "a\")", std::nullopt},
        TSplitCase{"LoneQuote", "\"", std::nullopt}),
    [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace quorv
