/*
 * Holds one table that ties each encoding choice to its stored name and its menu caption. A menu
 * takes its rows from it, less those that EncodingAvailable refuses. Settings go through the same
 * rows both ways: a choice becomes its name, and a name read back becomes a choice again.
 */
#include "layout/encoding_names.h"

#include <algorithm>
#include <array>

#include "layout/codecs.h"

namespace quorv {
namespace {

// NameOf dereferences the row it finds, so a choice passed to it must have one here. The array
// size must match the list: a row too few would leave a default one with an empty name.
constexpr std::array<TEncodingName, 16> KNames{{
    {std::nullopt, "Automatic", "&Automatic"},
    {TEncoding::Utf8, "UTF-8", "&UTF-8"},
    {TEncoding::Cp932, "Shift_JIS", "&Shift-JIS (CP932)"},
    {TEncoding::EucJp, "EUC-JP", "EUC-&JP"},
    {TEncoding::EucKr, "EUC-KR", "EUC-&KR (Korean)"},
    {TEncoding::Gb18030, "GB18030", "GB18030 (&Chinese, simplified)"},
    {TEncoding::Big5, "Big5", "&Big5 (Chinese, traditional)"},
    {TEncoding::Windows1252, "windows-1252", "&Windows-1252 (Western)"},
    {TEncoding::Iso8859_1, "ISO-8859-1", "ISO-8859-1 (&Latin-1)"},
    {TEncoding::Iso8859_15, "ISO-8859-15", "ISO-8859-15 (Latin-&9)"},
    {TEncoding::Windows1250, "windows-1250", "Windows-1250 (Central &European)"},
    {TEncoding::Iso8859_2, "ISO-8859-2", "ISO-8859-2 (Latin-&2)"},
    {TEncoding::Windows1251, "windows-1251", "Windows-1251 (C&yrillic)"},
    {TEncoding::Koi8R, "KOI8-R", "KOI8-&R (Russian)"},
    {TEncoding::Windows1253, "windows-1253", "Windows-1253 (&Greek)"},
    {TEncoding::Windows1254, "windows-1254", "Windows-1254 (&Turkish)"},
}};

// Folds only ASCII letters, whatever the locale: 'S' (83) becomes 's' (115). Sizes are compared
// first because std::equal reads as many characters of b as a has.
bool SameLetters(std::string_view a, std::string_view b) noexcept {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The Automatic row holds no encoding, so it must pass before the dereference.
bool Offered(const TEncodingName& name) { return !name.Choice || EncodingAvailable(*name.Choice); }

}  // namespace

std::span<const TEncodingName> EncodingNames() noexcept { return KNames; }

std::vector<TEncodingName> OfferedEncodings() {
  std::vector<TEncodingName> offered;
  std::copy_if(KNames.begin(), KNames.end(), std::back_inserter(offered), Offered);
  return offered;
}

std::string_view NameOf(TEncodingChoice choice) noexcept {
  const auto found = std::find_if(KNames.begin(), KNames.end(),
                                  [choice](const TEncodingName& n) { return n.Choice == choice; });
  return found->Name;
}

TEncodingChoice ChoiceNamed(std::string_view name) {
  const auto found = std::find_if(KNames.begin(), KNames.end(), [name](const TEncodingName& n) {
    return SameLetters(n.Name, name);
  });
  // "shift_jis" finds the Shift_JIS row and gives Cp932 where that is offered. A nullopt result
  // does not tell Automatic from an unknown name.
  return found != KNames.end() && Offered(*found) ? found->Choice : std::nullopt;
}

}  // namespace quorv
