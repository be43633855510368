/*
 * Turns rule sections of a settings text into watch rules, and rules back into key texts.
 * FindRuleSections splits the text and records where values stand without judging them;
 * RuleOfSection then parses those values and checks the finished rule. For writing, RuleKeyTexts
 * gives the text of each known key, and ReadsAs tells whether a line already means the same. Both
 * directions go through the table KFields, so they share one set of keys. The values found are
 * views, so the text must outlive its sections.
 */
#include "settings/watch_rule_section.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "settings/ascii_text.h"
#include "settings/settings_messages.h"
#include "watch/command_args.h"
#include "watch/rule_pattern.h"

namespace quorv {
namespace {

constexpr std::string_view KRuleWord = "rule";
// Thirty days, 2592000 seconds; the limit itself is accepted.
constexpr std::uint32_t KMaxSeconds = 30 * 24 * 60 * 60;
constexpr std::string_view KHexDigits = "0123456789abcdef";

struct TAlertName {
  TAlertKind Kind;
  std::string_view Name;
};
constexpr std::array<TAlertName, 3> KAlertNames{{
    {TAlertKind::Window, "window"},
    {TAlertKind::Notify, "notify"},
    {TAlertKind::Mark, "mark"},
}};

// On failure `flag` keeps its old value.
bool ParseFlag(std::string_view value, bool& flag) {
  if (value != "0" && value != "1") return false;
  flag = value == "1";
  return true;
}

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

bool ParseSeconds(std::string_view value, std::uint32_t& seconds) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  // Parsed in 64 bits so that the limit is checked before narrowing: 4294967297 is refused here,
  // where a 32-bit cast would make it 1. A number too long even for 64 bits comes back as an error
  // from from_chars.
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number > KMaxSeconds) {
    return false;
  }
  seconds = static_cast<std::uint32_t>(number);
  return true;
}

// Returns -1 for a character that is no hex digit; capitals count as their lower-case forms.
int HexValue(char c) {
  const std::size_t at = KHexDigits.find(LowerAscii(c));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool ParseColour(std::string_view value, std::optional<std::uint32_t>& colour) {
  if (value.size() != 7 || value[0] != '#') return false;
  std::uint32_t rgb = 0;
  for (const char c : value.substr(1)) {
    const int digit = HexValue(c);
    if (digit < 0) return false;
    // Each digit moves the earlier ones up four bits, so "#1A2b3C" becomes 0x1A2B3C. `colour` is
    // set only once all six digits have passed.
    rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
  }
  colour = rgb;
  return true;
}

std::string ColourText(const std::optional<std::uint32_t>& colour) {
  if (!colour) return {};
  std::string text = "#";
  // Starts at the top digit, bits 20 to 23, and keeps leading zeros: 0x00FF80 gives "#00ff80".
  for (int shift = 20; shift >= 0; shift -= 4) text += KHexDigits[(*colour >> shift) & 0xF];
  return text;
}

// Letter case is ignored here, while AlertText writes the table's spelling, so "NOTIFY" reads the
// same as "notify".
bool ParseAlert(std::string_view value, TAlertKind& alert) {
  for (const TAlertName& name : KAlertNames) {
    if (EqualIgnoringAsciiCase(value, name.Name)) {
      alert = name.Kind;
      return true;
    }
  }
  return false;
}

std::string AlertText(TAlertKind alert) {
  for (const TAlertName& name : KAlertNames) {
    if (name.Kind == alert) return std::string(name.Name);
  }
  return {};
}

// A known key: how its value reads into a rule and how a rule's value is written.
struct TField {
  std::string_view Key;
  bool WholeLine;  // ';' is part of the value
  std::string_view BadMessage;
  // Returns false for a bad value; `rule` may have been changed by then, so the caller must drop
  // it.
  bool (*Parse)(std::string_view value, TWatchRule& rule);
  std::string (*Text)(const TWatchRule& rule);
};

// In the order a new section lists them.
const std::array<TField, 9> KFields{{
    {"Match",
     true,
     {},
     [](std::string_view value, TWatchRule& rule) {
       rule.Match = value;
       return true;
     },
     [](const TWatchRule& rule) { return rule.Match; }},
    {"Regex", false, KNotAFlagMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseFlag(value, rule.Regex); },
     [](const TWatchRule& rule) { return FlagText(rule.Regex); }},
    {"MatchCase", false, KNotAFlagMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseFlag(value, rule.MatchCase); },
     [](const TWatchRule& rule) { return FlagText(rule.MatchCase); }},
    {"Colour", false, KNotAColourMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseColour(value, rule.Colour); },
     [](const TWatchRule& rule) { return ColourText(rule.Colour); }},
    {"Alert", false, KNotAnAlertMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseAlert(value, rule.Alert); },
     [](const TWatchRule& rule) { return AlertText(rule.Alert); }},
    {"Sound", false, KNotAFlagMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseFlag(value, rule.Sound); },
     [](const TWatchRule& rule) { return FlagText(rule.Sound); }},
    {"Command", true, KOpenQuoteMessage,
     [](std::string_view value, TWatchRule& rule) {
       // Stored as written, before the check; the split arguments are not kept, only whether
       // splitting worked.
       rule.Command = value;
       return SplitCommand(value).has_value();
     },
     [](const TWatchRule& rule) { return rule.Command; }},
    {"Rollup", false, KNotSecondsMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseSeconds(value, rule.Rollup); },
     [](const TWatchRule& rule) { return std::to_string(rule.Rollup); }},
    {"Quiet", false, KNotSecondsMessage,
     [](std::string_view value, TWatchRule& rule) { return ParseSeconds(value, rule.Quiet); },
     [](const TWatchRule& rule) { return std::to_string(rule.Quiet); }},
}};

// The result points into KFields, which lets RuleOfSection compute the key's index from it;
// nullptr means an unknown key.
const TField* FieldOf(std::string_view key) {
  for (const TField& field : KFields) {
    if (EqualIgnoringAsciiCase(key, field.Key)) return &field;
  }
  return nullptr;
}

// NAME of a section named `name`, or nullopt when it is no rule section.
std::optional<std::string_view> RuleNameOf(std::string_view name) {
  if (name.size() < KRuleWord.size() ||
      !EqualIgnoringAsciiCase(name.substr(0, KRuleWord.size()), KRuleWord)) {
    return std::nullopt;
  }
  // A bare "rule" is still a rule section, with an empty name, so that it can be reported instead
  // of passed over.
  if (name.size() == KRuleWord.size()) return std::string_view();
  // Keeps out longer words such as "rules"; "rule  Disk " passes and is trimmed to "Disk".
  if (name[KRuleWord.size()] != ' ') return std::nullopt;
  return TrimBlanks(name.substr(KRuleWord.size()));
}

// The value of a key line whose bytes after '=' are `rest`.
std::string_view ValueOf(std::string_view rest, bool wholeLine) {
  if (!wholeLine) {
    for (std::size_t at = rest.find(';'); at != std::string_view::npos;
         at = rest.find(';', at + 1)) {
      // Only a ';' after a blank opens an inline comment: "5 ; note" gives "5", while "a;b" stays
      // whole. A ';' directly after the '=' has no byte before it and is kept too.
      if (at > 0 && IsBlank(rest[at - 1])) {
        rest = rest.substr(0, at);
        break;
      }
    }
  }
  return TrimBlanks(rest);
}

bool IsComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == ';';
}

}  // namespace

std::vector<TRuleSection> FindRuleSections(std::string_view text) {
  std::vector<TRuleSection> sections;
  // Points at the last element of `sections`. Growing the vector may move its elements, so the
  // pointer is set anew with each section added.
  TRuleSection* current = nullptr;
  bool commentSinceKept = false;
  for (TLineWalk walk(text, text.size() - WithoutUtf8Bom(text).size()); !walk.Done();) {
    const TTextLine line = walk.Next();
    const std::string_view content = text.substr(line.Start, line.End - line.Start);
    const TParsedLine parsed = ParseProfileLine(content);
    if (parsed.Kind == TLineKind::Header) {
      // Any header ends the current rule section, so keys under other sections are not taken for
      // the rule's.
      current = nullptr;
      if (const std::optional<std::string_view> name = RuleNameOf(parsed.Name)) {
        current = &sections.emplace_back();
        current->SectionName = parsed.Name;
        current->Name = *name;
        current->Header = line;
        current->LastKept = line;
        current->RemoveEnd = line.Next;
        commentSinceKept = false;
      }
      continue;
    }
    if (current == nullptr) continue;
    if (IsComment(content)) {
      // A comment may belong to the section that follows, so RemoveEnd stays before it unless a
      // later line of this section proves it lies inside.
      commentSinceKept = true;
      continue;
    }
    if (TrimBlanks(content).empty()) {
      // Blank lines directly after the last kept line go with the section. For "Match=a", an empty
      // line, "; next" and another empty line, RemoveEnd stands just before "; next".
      if (!commentSinceKept) current->RemoveEnd = line.Next;
      continue;
    }
    // Lines that are neither key, comment nor blank count as kept too, so added keys go after
    // them.
    current->LastKept = line;
    current->RemoveEnd = line.Next;
    commentSinceKept = false;
    if (parsed.Kind != TLineKind::Key) continue;
    const TField* field = FieldOf(parsed.Name);
    // The key decides how its value is cut, so the field is looked up first; an unknown key keeps
    // its ';' as part of the value.
    const std::string_view value = ValueOf(parsed.Rest, field == nullptr || field->WholeLine);
    // An empty value has no bytes of its own to locate, so its position is the one right after
    // '=', where an edit can insert.
    const std::string_view at = value.empty() ? parsed.Rest : value;
    current->Keys.push_back(
        {parsed.Name, value, static_cast<std::size_t>(at.data() - text.data())});
  }
  return sections;
}

TRuleOfSection RuleOfSection(const TRuleSection& section) {
  TWatchRule rule;
  rule.Name = section.Name;
  std::array<bool, KFields.size()> seen{};
  for (const TRuleKeyLine& line : section.Keys) {
    const TField* field = FieldOf(line.Name);
    if (field == nullptr) continue;
    const auto index = static_cast<std::size_t>(field - KFields.data());
    // The first line of a key counts; a repeat is ignored, even when its value is bad.
    if (seen[index]) continue;
    seen[index] = true;
    if (!field->Parse(line.Value, rule)) {
      return {std::nullopt, std::string(field->Key),
              MessageWith(field->BadMessage, {section.Name, field->Key, line.Value})};
    }
  }
  // Checked after the loop because the check takes the whole rule and the keys may stand in any
  // order.
  if (const std::optional<TPatternError> error = CheckRulePattern(rule)) {
    // Relies on "Match" being the first entry of KFields.
    const std::string_view key = KFields[0].Key;
    return {std::nullopt, std::string(key),
            MessageWith(KBadPatternMessage, {section.Name, key, rule.Match, error->Message})};
  }
  return {std::move(rule), {}, {}};
}

bool TRuleKeyText::ReadsAs(const TRuleKeyLine& line) const {
  const TField* field = FieldOf(Key);
  TWatchRule read;
  // Compares what the values mean, not their spelling: a line "Rollup=060" reads as "60", so it
  // need not be rewritten. A value that does not parse matches nothing.
  return field != nullptr && field->Parse(line.Value, read) && field->Text(read) == Value;
}

std::vector<TRuleKeyText> RuleKeyTexts(const TWatchRule& rule) {
  // A default-constructed rule supplies the defaults, so they are not listed a second time here.
  const TWatchRule plain;
  std::vector<TRuleKeyText> texts;
  for (const TField& field : KFields) {
    std::string value = field.Text(rule);
    // Must come before `value` is moved into the list.
    const bool isDefault = value == field.Text(plain);
    texts.push_back({field.Key, std::move(value), isDefault});
  }
  return texts;
}

}  // namespace quorv
