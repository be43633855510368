#include "settings/watch_list_file.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "settings/ascii_text.h"
#include "settings/command_safety.h"
#include "settings/profile_writer.h"
#include "settings/settings_file.h"
#include "settings/watch_phrases.h"
#include "settings/watch_rule_section.h"

namespace quorv {
namespace {

constexpr std::string_view KPhraseHeader = "[watching words]";
constexpr std::string_view KRuleHeaderStart = "[rule ";
constexpr std::string_view KCommandKey = "Command";

std::string_view LineOf(std::string_view text, const TTextLine& line) {
  return text.substr(line.Start, line.End - line.Start);
}

// `name` with its ASCII letters in lower case: names that fold alike name one rule.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// Which section of each name counts: the first of that name, ASCII letter case aside.
std::vector<bool> FirstOfTheirName(const std::vector<TRuleSection>& sections) {
  std::vector<bool> first;
  std::unordered_set<std::string> seen;
  for (const TRuleSection& section : sections) {
    first.push_back(seen.insert(Folded(section.Name)).second);
  }
  return first;
}

// The rule of each section, nullopt where it does not load. A rule with a Command is refused
// when `commandFile` is given and others may change that file.
struct TRulesRead {
  std::vector<TRuleSection> Sections;
  std::vector<bool> First;                       // one per section, see FirstOfTheirName
  std::vector<std::optional<TWatchRule>> Rules;  // one per section
  std::vector<TRuleProblem> Problems;
};

TRulesRead ReadRules(std::string_view text, const std::string* commandFile) {
  TRulesRead read{FindRuleSections(text), {}, {}, {}};
  read.First = FirstOfTheirName(read.Sections);
  const std::vector<bool>& first = read.First;
  std::optional<bool> commandRefused;
  for (std::size_t i = 0; i < read.Sections.size(); ++i) {
    const TRuleSection& section = read.Sections[i];
    std::optional<TWatchRule>& rule = read.Rules.emplace_back();
    const std::string name(section.Name);
    if (name.empty()) {
      read.Problems.push_back({name, {}, MessageWith(KNoRuleNameMessage, section.SectionName)});
      continue;
    }
    if (!first[i]) {
      read.Problems.push_back({name, {}, MessageWith(KRepeatedRuleMessage, name)});
      continue;
    }
    TRuleOfSection loaded = RuleOfSection(section);
    if (!loaded.Rule) {
      read.Problems.push_back({name, std::move(loaded.Key), std::move(loaded.Message)});
      continue;
    }
    if (commandFile != nullptr && !loaded.Rule->Command.empty()) {
      if (!commandRefused) commandRefused = OthersMayChangeFile(*commandFile);
      if (*commandRefused) {
        read.Problems.push_back({name, std::string(KCommandKey),
                                 MessageWith(KCommandRefusedMessage, {name, *commandFile})});
        continue;
      }
    }
    rule = std::move(loaded.Rule);
  }
  return read;
}

TWatchListRead WatchListOf(std::string_view text, const std::string* commandFile) {
  TWatchListRead list;
  for (const TTextLine& line : FindPhraseSection(text).Phrases) {
    list.List.push_back(PhraseRule(std::string(LineOf(text, line))));
  }
  TRulesRead rules = ReadRules(text, commandFile);
  for (std::optional<TWatchRule>& rule : rules.Rules) {
    if (rule) list.List.push_back(std::move(*rule));
  }
  list.Problems = std::move(rules.Problems);
  return list;
}

// A change of the text: [Start, End) becomes Text. Changes are applied in order of Start,
// those at one place in the order they were made.
struct TTextEdit {
  std::size_t Start = 0;
  std::size_t End = 0;
  std::string Text;
};

std::string Applied(std::string_view text, std::vector<TTextEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const TTextEdit& a, const TTextEdit& b) { return a.Start < b.Start; });
  std::string result;
  std::size_t at = 0;
  for (const TTextEdit& edit : edits) {
    result += text.substr(at, edit.Start - at);
    result += edit.Text;
    at = edit.End;
  }
  result += text.substr(at);
  return result;
}

// What goes after `line` to add lines there: a line end when it has none.
std::string AfterLine(const TTextLine& line, std::string_view lineEnd) {
  return line.Next == line.End ? std::string(lineEnd) : std::string();
}

// What goes before a section added at the end of `text`: a line end if the text lacks a final
// one, then an empty line, unless the text is empty and nothing was `appended` before.
std::string SeparatedAtEnd(std::string_view text, bool appended, std::string_view lineEnd) {
  const bool empty = WithoutUtf8Bom(text).empty();
  std::string added;
  if (!appended && !empty && !EndsWithLineEnd(text)) added += lineEnd;
  if (appended || !empty) added += lineEnd;
  return added;
}

// A new section for `rule`: its header and its keys that are not at their defaults.
std::string NewRuleSection(const TWatchRule& rule, std::string_view lineEnd) {
  std::string section(KRuleHeaderStart);
  section += rule.Name;
  section += ']';
  section += lineEnd;
  for (const TRuleKeyText& key : RuleKeyTexts(rule)) {
    if (key.IsDefault) continue;
    section += key.Key;
    section += '=';
    section += key.Value;
    section += lineEnd;
  }
  return section;
}

// Edits that set each key of the existing `section` to the value of `rule`.
void EditRuleKeys(const TRuleSection& section, const TWatchRule& rule, std::string_view lineEnd,
                  std::vector<TTextEdit>& edits) {
  std::string added;
  for (const TRuleKeyText& key : RuleKeyTexts(rule)) {
    const auto line = std::find_if(
        section.Keys.begin(), section.Keys.end(),
        [&](const TRuleKeyLine& l) { return EqualIgnoringAsciiCase(l.Name, key.Key); });
    if (line == section.Keys.end()) {
      if (!key.IsDefault) added += std::string(key.Key) + "=" + key.Value + std::string(lineEnd);
    } else if (!key.ReadsAs(*line)) {
      edits.push_back({line->ValueAt, line->ValueAt + line->Value.size(), key.Value});
    }
  }
  if (!added.empty()) {
    edits.push_back({section.LastKept.Next, section.LastKept.Next,
                     AfterLine(section.LastKept, lineEnd) + added});
  }
}

// The section that holds each rule of `list` that has one (the first of its name, spelt as
// the rule's), by the rule's index; nullopt for a phrase or a new rule.
std::vector<std::optional<std::size_t>> SectionsOf(const TRulesRead& read, const TWatchList& list) {
  std::unordered_map<std::string_view, std::size_t> byName;
  for (std::size_t i = 0; i < read.Sections.size(); ++i) {
    if (read.First[i]) byName.emplace(read.Sections[i].Name, i);
  }
  std::vector<std::optional<std::size_t>> sections;
  for (const TWatchRule& rule : list) {
    const auto found = rule.IsPhrase() ? byName.end() : byName.find(rule.Name);
    sections.push_back(found == byName.end() ? std::nullopt : std::optional(found->second));
  }
  return sections;
}

// `text` without the sections of the rules that load from it (read with `commandFile`, as
// ReadWatchList reads them) but that `list` does not hold, nor the sections of their names
// after them. Sections that do not load stay.
std::string RemoveRules(std::string_view text, const TWatchList& list,
                        const std::string* commandFile) {
  const TRulesRead read = ReadRules(text, commandFile);
  std::vector<bool> held(read.Sections.size(), false);
  for (const std::optional<std::size_t>& i : SectionsOf(read, list)) {
    if (i) held[*i] = true;
  }
  std::unordered_set<std::string> gone;
  std::vector<TTextEdit> edits;
  for (std::size_t i = 0; i < read.Sections.size(); ++i) {
    const TRuleSection& section = read.Sections[i];
    const bool goes =
        read.First[i] ? read.Rules[i] && !held[i] : gone.contains(Folded(section.Name));
    if (!goes) continue;
    if (read.First[i]) gone.insert(Folded(section.Name));
    edits.push_back({section.Header.Start, section.RemoveEnd, {}});
  }
  return Applied(text, std::move(edits));
}

// `text` with the sections of the rules of `list` set to them: the section of a rule that has
// one is edited in place; a new rule's section is added after the section of the rule before
// it in the list, or when none is, before the first section of a rule of the list, or at the
// end.
std::string AddAndEditRules(std::string_view text, const TWatchList& list,
                            std::string_view lineEnd) {
  const TRulesRead read = ReadRules(text, nullptr);
  const std::vector<std::optional<std::size_t>> sections = SectionsOf(read, list);
  std::optional<std::size_t> firstHeld;
  for (const std::optional<std::size_t>& i : sections) {
    if (i && (!firstHeld || *i < *firstHeld)) firstHeld = i;
  }
  std::vector<TTextEdit> edits;
  std::optional<std::size_t> previous;
  bool appended = false;
  for (std::size_t r = 0; r < list.size(); ++r) {
    const TWatchRule& rule = list[r];
    if (rule.IsPhrase()) continue;
    if (sections[r]) {
      EditRuleKeys(read.Sections[*sections[r]], rule, lineEnd, edits);
      previous = sections[r];
      continue;
    }
    const std::string section = NewRuleSection(rule, lineEnd);
    if (previous) {
      const TRuleSection& before = read.Sections[*previous];
      edits.push_back({before.LastKept.Next, before.LastKept.Next,
                       AfterLine(before.LastKept, lineEnd) + std::string(lineEnd) + section});
    } else if (firstHeld) {
      const std::size_t at = read.Sections[*firstHeld].Header.Start;
      edits.push_back({at, at, section + std::string(lineEnd)});
    } else {
      edits.push_back(
          {text.size(), text.size(), SeparatedAtEnd(text, appended, lineEnd) + section});
      appended = true;
    }
  }
  return Applied(text, std::move(edits));
}

// `text` with the phrase lines of "watching words" made `phrases`. The lines that open and
// close both lists and match stay; between them each old phrase line in turn takes the next
// new phrase, old ones left over go, new ones left over follow the last phrase line kept (the
// header when none is). Comments and empty lines stay. A missing section is added at the end.
std::string SetPhrases(std::string_view text, const std::vector<std::string_view>& phrases,
                       std::string_view lineEnd) {
  const TPhraseSection section = FindPhraseSection(text);
  const std::vector<TTextLine>& old = section.Phrases;
  auto same = [&](std::size_t oldAt, std::size_t newAt) {
    return LineOf(text, old[oldAt]) == phrases[newAt];
  };
  std::size_t head = 0;
  while (head < old.size() && head < phrases.size() && same(head, head)) ++head;
  if (head == old.size() && head == phrases.size()) return std::string(text);
  std::size_t tail = 0;
  while (tail < old.size() - head && tail < phrases.size() - head &&
         same(old.size() - 1 - tail, phrases.size() - 1 - tail)) {
    ++tail;
  }
  const std::size_t oldEnd = old.size() - tail;
  const std::size_t newEnd = phrases.size() - tail;
  std::vector<TTextEdit> edits;
  std::string added;
  std::size_t o = head;
  std::size_t n = head;
  for (; o < oldEnd && n < newEnd; ++o, ++n) {
    edits.push_back({old[o].Start, old[o].End, std::string(phrases[n])});
  }
  for (; o < oldEnd; ++o) edits.push_back({old[o].Start, old[o].Next, {}});
  for (; n < newEnd; ++n) {
    added += phrases[n];
    added += lineEnd;
  }
  if (added.empty()) return Applied(text, std::move(edits));
  if (!section.Header) {
    std::string header = SeparatedAtEnd(text, false, lineEnd) + std::string(KPhraseHeader);
    edits.push_back({text.size(), text.size(), header + std::string(lineEnd) + added});
  } else if (o > 0) {
    // After the last old line kept, which is a phrase line as the new ones are.
    const TTextLine& last = old[o - 1];
    edits.push_back({last.Next, last.Next, AfterLine(last, lineEnd) + added});
  } else if (oldEnd < old.size()) {
    edits.push_back({old[oldEnd].Start, old[oldEnd].Start, added});
  } else {
    edits.push_back(
        {section.Header->Next, section.Header->Next, AfterLine(*section.Header, lineEnd) + added});
  }
  return Applied(text, std::move(edits));
}

// The name of the first entry where `wanted` and `got` differ (`got` != `wanted`).
std::string_view FirstDifference(const TWatchList& wanted, const TWatchList& got) {
  std::size_t i = 0;
  while (i < wanted.size() && i < got.size() && wanted[i] == got[i]) ++i;
  return ShownName(i < wanted.size() ? wanted[i] : got[i]);
}

// `text` holding `list` as WriteWatchList writes it, or the error naming the first entry that
// would not read back as it is.
TSettingsResult<std::string> SetWatchList(std::string_view text, const TWatchList& list,
                                          const std::string& path) {
  std::vector<std::string_view> phrases;
  for (const TWatchRule& rule : list) {
    if (rule.IsPhrase()) phrases.push_back(rule.Match);
  }
  // Lines added take the line end of the file as it was, which the removals may empty.
  const std::string_view lineEnd = LineEndOf(text);
  const std::string written =
      AddAndEditRules(RemoveRules(SetPhrases(text, phrases, lineEnd), list, &path), list, lineEnd);
  // A rule refused for its Command stays in the file although the list lacks it; read back
  // without that check, it loads.
  std::unordered_set<std::string> refused;
  for (const TRuleProblem& problem : ReadRules(text, &path).Problems) {
    if (problem.Key == KCommandKey) refused.insert(problem.Rule);
  }
  for (const TWatchRule& rule : list) refused.erase(rule.Name);
  TWatchList readBack = WatchListOf(written, nullptr).List;
  std::erase_if(readBack, [&](const TWatchRule& rule) {
    return !rule.IsPhrase() && refused.contains(rule.Name);
  });
  if (readBack != list) {
    return TSettingsError{
        TSettingsErrorKind::CannotWrite,
        MessageWith(KCannotStoreMessage, {FirstDifference(list, readBack), path})};
  }
  return written;
}

}  // namespace

TSettingsResult<void> WriteWatchList(const std::string& path, const TWatchList& list) {
  return EditSettingsFile(path,
                          [&](std::string_view text) { return SetWatchList(text, list, path); });
}

TSettingsResult<TWatchListRead> ReadWatchList(const std::string& path) {
  const TSettingsResult<std::optional<std::string>> read = ReadFileBytes(path);
  if (!read) return read.Error();
  if (!read.Value()) return TWatchListRead();
  return WatchListOf(*read.Value(), &path);
}

}  // namespace quorv
