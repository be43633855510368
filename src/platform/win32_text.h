#pragma once

// Windows only: the core's UTF-8 text to the UTF-16 of the Win32 calls and back.

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

// `utf8` as UTF-16; nullopt when it is not valid UTF-8 (such a path names no file).
[[nodiscard]] std::optional<std::wstring> WideOf(std::string_view utf8);

// `wide` as UTF-8; nullopt when it holds a lone surrogate, which UTF-8 cannot spell.
[[nodiscard]] std::optional<std::string> Utf8Of(std::wstring_view wide);

}  // namespace quorv
