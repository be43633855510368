#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <array>

#include "platform/win32_text.h"
#include "settings/command_safety_system.h"

namespace quorv {
namespace {

// The rights that let their holder change a file, or what a folder holds.
constexpr ACCESS_MASK KWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                     DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

constexpr std::array<WELL_KNOWN_SID_TYPE, 3> KEveryoneSids{WinWorldSid, WinAuthenticatedUserSid,
                                                           WinBuiltinUsersSid};

bool IsEveryoneSid(PSID sid) {
  for (const WELL_KNOWN_SID_TYPE type : KEveryoneSids) {
    if (::IsWellKnownSid(sid, type)) return true;
  }
  return false;
}

}  // namespace

// The access list of `path` lets one of KEveryoneSids write, or cannot be read.
bool command_safety::OthersMayChange(const std::string& path) {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide) return true;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(wide->c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  // No access list at all grants everything to everyone.
  bool others = dacl == nullptr;
  for (DWORD i = 0; !others && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) {
      others = true;
      break;
    }
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    others = (allowed->Mask & KWriteRights) != 0 && IsEveryoneSid(&allowed->SidStart);
  }
  ::LocalFree(descriptor);
  return others;
}

}  // namespace quorv
