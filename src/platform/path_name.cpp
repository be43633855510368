/*
 * Works on the characters of a path alone, without asking the file system; the header's FolderOf
 * and FileNameOf both cut at the index found here, so their results join back into the whole path.
 */
#include "platform/path_name.h"

#include <algorithm>

namespace quorv {
namespace {

#ifdef _WIN32
constexpr std::string_view KSeparators = "/\\";
constexpr std::string_view KProgramSuffix = ".exe";
#else
constexpr std::string_view KSeparators = "/";
#endif

}  // namespace

std::size_t FileNameAt(std::string_view path) noexcept {
  // "/var/log/a.txt" gives 9; a path that ends in a separator gives its own length, hence an empty
  // name.
  const std::size_t last = path.find_last_of(KSeparators);
  if (last != std::string_view::npos) return last + 1;
#ifdef _WIN32
  // "C:name" is name in the current folder of drive C.
  if (path.size() >= 2 && path[1] == ':') return 2;
#endif
  return 0;
}

bool IsProgramFileName(std::string_view name, std::string_view program) noexcept {
#ifdef _WIN32
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const auto same = [&](char a, char b) { return lower(a) == lower(b); };
  // The length test comes first because the comparisons below are bounded by `program` and the
  // suffix, not by `name`.
  return name.size() == program.size() + KProgramSuffix.size() &&
         std::equal(program.begin(), program.end(), name.begin(), same) &&
         std::equal(KProgramSuffix.begin(), KProgramSuffix.end(),
                    name.begin() + std::ssize(program), same);
#else
  return name == program;
#endif
}

}  // namespace quorv
