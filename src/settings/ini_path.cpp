#include "settings/ini_path.h"

namespace quorv {

std::string DeriveIniPath(std::string_view executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
  if (executablePath.substr(nameAt) != "quorv") return std::string(KIniFileName);
  std::string path(executablePath.substr(0, nameAt));
  path.append(KIniFileName);
  return path;
}

}  // namespace quorv
