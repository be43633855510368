/*
 * Moves a window rectangle between the settings file and TGeometry through one table, KFields,
 * which ties each key and default text to a member. Reading and writing both walk that table, so
 * they agree on keys and order, and reading ends by pulling far-off edges back.
 */
#include "settings/geometry.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/int_conversion.h"
#include "settings/profile_reader.h"
#include "settings/profile_writer.h"

namespace quorv {
namespace {

constexpr std::string_view KSection = "env";
constexpr int KScreenMargin = 10;

struct TField {
  std::string_view Key;
  std::string_view Default;
  int TGeometry::*Member;
};

// The order of the rows matters: with Top=5 and Left=x, Top becomes 5 while Left, Height and Width
// keep their design values.
constexpr std::array<TField, 4> KFields{{
    {"Top", "0", &TGeometry::Top},
    {"Left", "0", &TGeometry::Left},
    {"Height", "173", &TGeometry::Height},
    {"Width", "429", &TGeometry::Width},
}};

bool BeyondScreen(int edge, int screenExtent) {
  // The 64-bit subtraction cannot overflow, whatever the extent. For a width of 1920 an edge of
  // 1910 stays and 1911 is beyond.
  return std::int64_t{edge} > std::int64_t{screenExtent} - KScreenMargin;
}

}  // namespace

TGeometryRead ReadGeometry(const std::string& iniPath, TGeometry design, TScreenSize primary) {
  const std::string text = ReadProfileText(iniPath);
  TGeometryRead result{design, std::nullopt};
  for (const TField& field : KFields) {
    const TSettingsResult<std::int32_t> converted =
        ConvertToInt(ProfileString(text, KSection, field.Key, field.Default));
    if (!converted) {
      result.Error = converted.Error();
      break;
    }
    result.Geometry.*field.Member = converted.Value();
  }
  // This runs after a failed conversion too, so design values are checked as well.
  if (BeyondScreen(result.Geometry.Left, primary.Width)) result.Geometry.Left = KScreenMargin;
  if (BeyondScreen(result.Geometry.Top, primary.Height)) result.Geometry.Top = KScreenMargin;
  return result;
}

TSettingsResult<void> WriteGeometry(const std::string& iniPath, TGeometry geometry) {
  std::array<TProfileValue, KFields.size()> values;
  for (std::size_t i = 0; i < KFields.size(); ++i) {
    values[i] = {KFields[i].Key, std::to_string(geometry.*KFields[i].Member)};
  }
  if (WriteProfileValues(iniPath, KSection, values)) return {};
  return SettingsError(TSettingsErrorKind::CannotWrite, iniPath);
}

}  // namespace quorv
