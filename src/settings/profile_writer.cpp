/*
 * Sets values in a settings text and puts the result back on disk. WriteProfileValues passes
 * SetProfileValues as the edit step to EditSettingsFile, which reads the file, applies the edit in
 * memory and replaces the file last. An existing file whose bytes would stay the same is not
 * written.
 */
#include "settings/profile_writer.h"

#include "settings/ascii_text.h"
#include "settings/profile_parser.h"
#include "settings/settings_file.h"

namespace quorv {
namespace {

std::string KeyLine(std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line += value;
  return line;
}

}  // namespace

std::string SetProfileValues(std::string_view text, std::string_view section,
                             std::span<const TProfileValue> values) {
  const std::string_view lineEnd = LineEndOf(text);
  std::string result(text);
  for (const TProfileValue& value : values) {
    // Searched afresh for every value, since the previous edit may have moved the offsets or added
    // the section. With two keys for an absent section, the first creates the header and the
    // second is placed below the first.
    const TProfileKeyPlace place = FindProfileKey(result, section, value.Key);
    if (place.KeyLine) {
      if (place.Value == value.Value) continue;
      // Built as a separate string because KeyName points into result, which the replace changes.
      const std::string line = KeyLine(place.KeyName, value.Value);
      result.replace(place.KeyLine->Start, place.KeyLine->End - place.KeyLine->Start, line);
    } else if (place.SectionFound) {
      const TTextLine& after = place.LastFilled;
      const bool beforeLf = after.Next < result.size() && result[after.Next] == '\n';
      // Next equals End only for a last line without a line end, which needs one before the new
      // key can follow.
      std::string added(after.Next == after.End ? lineEnd : "");
      added += KeyLine(value.Key, value.Value);
      added += lineEnd == "\r" && beforeLf ? "\r\n" : lineEnd;
      result.insert(after.Next, added);
    } else {
      // A text holding just a byte order mark counts as empty, so the header follows the mark
      // directly.
      if (!WithoutUtf8Bom(result).empty() && !EndsWithLineEnd(result)) result += lineEnd;
      result += '[';
      result += section;
      result += ']';
      result += lineEnd;
      result += KeyLine(value.Key, value.Value);
      result += lineEnd;
    }
  }
  return result;
}

TSettingsResult<void> EditSettingsFile(
    const std::string& iniPath,
    const std::function<TSettingsResult<std::string>(std::string_view)>& edit,
    const TReplaceOps& ops) {
  const TSettingsError failed = SettingsError(TSettingsErrorKind::CannotWrite, iniPath);
  if (iniPath.empty()) return failed;
  // From here on the file work uses the target, while errors still name iniPath.
  const std::optional<std::string> target = FollowLinks(iniPath);
  if (!target) return failed;
  const TSettingsResult<std::optional<std::string>> old = ReadFileBytes(*target);
  if (!old) return failed;
  const std::string_view oldBytes = old.Value() ? std::string_view(*old.Value()) : "";
  if (StartsWithUtf16Bom(oldBytes)) return failed;
  const TSettingsResult<std::string> text = edit(oldBytes);
  if (!text) return text.Error();
  std::optional<unsigned> keepMode;
  // A missing file and an empty one look alike in oldBytes, so old.Value() tells them apart: an
  // edit that yields no text leaves an empty file alone but still goes on to the replace for a
  // missing one.
  if (old.Value()) {
    if (text.Value() == oldBytes) return {};
    keepMode = PermissionBits(*target);
    if (!keepMode) return failed;
  }
  if (!ReplaceFileAtomically(*target, text.Value(), keepMode, ops)) return failed;
  return {};
}

bool WriteProfileValues(const std::string& iniPath, std::string_view section,
                        std::span<const TProfileValue> values, const TReplaceOps& ops) {
  return EditSettingsFile(
             iniPath,
             [&](std::string_view text) -> TSettingsResult<std::string> {
               return SetProfileValues(text, section, values);
             },
             ops)
      .HasValue();
}

}  // namespace quorv
