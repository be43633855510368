#pragma once

// What a test compares of a settings result, so that a failure prints both sides. Users link
// quorv_settings themselves.

#include <optional>
#include <string>

#include "settings/settings_result.h"

namespace quorv {

// The message of the error `result` holds; nullopt when it holds a value.
template <class T>
std::optional<std::string> ErrorText(const TSettingsResult<T>& result) {
  if (result) return std::nullopt;
  return result.Error().Text;
}

// The value `result` holds; nullopt when it holds an error.
template <class T>
std::optional<T> ValueOf(const TSettingsResult<T>& result) {
  if (!result) return std::nullopt;
  return result.Value();
}

}  // namespace quorv
