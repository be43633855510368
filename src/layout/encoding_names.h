#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "layout/display_text.h"

namespace quorv {

// An encoding as the user meets it: the name stored in the settings file and the caption of its
// menu item.
struct TEncodingName {
  TEncodingChoice Choice;
  std::string_view Name;     // its IANA name; "Automatic" for the per-line rule
  std::string_view Caption;  // with its mnemonic, unique in the list
};

// Every encoding the program knows, Automatic first, in menu order.
[[nodiscard]] std::span<const TEncodingName> EncodingNames() noexcept;

// The encodings that can be chosen here (EncodingAvailable), Automatic first, in menu order.
[[nodiscard]] std::vector<TEncodingName> OfferedEncodings();

// The name stored for `choice`.
[[nodiscard]] std::string_view NameOf(TEncodingChoice choice) noexcept;

// The choice a stored name stands for, its letters in either case; Automatic for an empty,
// unknown or malformed name and for an encoding that cannot be shown here.
[[nodiscard]] TEncodingChoice ChoiceNamed(std::string_view name);

}  // namespace quorv
