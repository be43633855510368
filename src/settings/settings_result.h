#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "settings/settings_messages.h"

namespace quorv {

// What went wrong with the settings file or a value in it.
enum class TSettingsErrorKind {
  NotAnInteger,  // a stored number does not convert
  CannotOpen,    // the file is there but cannot be read
  CannotWrite,   // the file could not, or must not, be written
};

struct TSettingsError {
  TSettingsErrorKind Kind;
  std::string Text;  // the message to show, naming what failed
  bool operator==(const TSettingsError&) const = default;
};

// The error of `kind` with its message naming `subject` (the stored text, or the file's path).
[[nodiscard]] inline TSettingsError SettingsError(TSettingsErrorKind kind,
                                                  std::string_view subject) {
  std::string_view message = KCannotWriteMessage;
  if (kind == TSettingsErrorKind::NotAnInteger) message = KNotAnIntegerMessage;
  if (kind == TSettingsErrorKind::CannotOpen) message = KCannotOpenMessage;
  return {kind, MessageWith(message, subject)};
}

// Either a value of type T or the error that kept it from being had; never both, never
// neither. Value() may be called only when HasValue(), Error() only when not.
template <class T>
class [[nodiscard]] TSettingsResult {
public:
  TSettingsResult(T value) : FState(std::in_place_index<0>, std::move(value)) {}
  TSettingsResult(TSettingsError error) : FState(std::in_place_index<1>, std::move(error)) {}

  [[nodiscard]] bool HasValue() const noexcept { return FState.index() == 0; }
  explicit operator bool() const noexcept { return HasValue(); }
  [[nodiscard]] const T& Value() const& { return std::get<0>(FState); }
  [[nodiscard]] T&& Value() && { return std::move(std::get<0>(FState)); }
  [[nodiscard]] const TSettingsError& Error() const { return std::get<1>(FState); }

private:
  std::variant<T, TSettingsError> FState;
};

// The result of an action that yields nothing but may fail.
template <>
class [[nodiscard]] TSettingsResult<void> {
public:
  TSettingsResult() = default;
  TSettingsResult(TSettingsError error) : FError(std::move(error)) {}

  [[nodiscard]] bool HasValue() const noexcept { return !FError; }
  explicit operator bool() const noexcept { return HasValue(); }
  [[nodiscard]] const TSettingsError& Error() const { return *FError; }

private:
  std::optional<TSettingsError> FError;
};

}  // namespace quorv
