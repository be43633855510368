#include "settings/ini_path.h"

#include "platform/path_name.h"

namespace quorv {

std::string DeriveIniPath(std::string_view executablePath) {
  if (!IsProgramFileName(FileNameOf(executablePath), "quorv")) return std::string(KIniFileName);
  std::string path(FolderOf(executablePath));
  path.append(KIniFileName);
  return path;
}

}  // namespace quorv
