/*
 * Judges a path by its owner and mode bits: 0664 gives true, 0644 false if the user or root owns
 * it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "settings/command_safety_system.h"

namespace quorv {

bool command_safety::OthersMayChange(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  const bool trustedOwner = st.st_uid == ::getuid() || st.st_uid == 0;
  return !trustedOwner || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace quorv
