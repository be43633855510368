#include "settings/command_safety.h"

#include <optional>
#include <string_view>

#include "platform/path_name.h"
#include "settings/atomic_file.h"
#include "settings/command_safety_system.h"

namespace quorv {

namespace {

bool OthersMayChangeFolderOf(const std::string& path) {
  const std::string_view folder = FolderOf(path);
  return command_safety::OthersMayChange(folder.empty() ? "." : std::string(folder));
}

}  // namespace

bool OthersMayChangeFile(const std::string& path) {
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) return true;
  // Whoever may change the folder of a link may put another link in its place.
  return command_safety::OthersMayChange(*target) || OthersMayChangeFolderOf(*target) ||
         (*target != path && OthersMayChangeFolderOf(path));
}

}  // namespace quorv
