#include "settings/watch_list_file.h"

#include <algorithm>
#include <string_view>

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

std::string_view LineOf(std::string_view text, const TTextLine& line) {
  return text.substr(line.Start, line.End - line.Start);
}

// Which section of each name counts: the first of that name, ASCII letter case aside.
std::vector<bool> FirstOfTheirName(const std::vector<TRuleSection>& sections) {
  std::vector<bool> first(sections.size(), true);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    for (std::size_t j = 0; j < i && first[i]; ++j) {
      first[i] = !EqualIgnoringAsciiCase(sections[j].Name, sections[i].Name);
    }
  }
  return first;
}

// The rule of each section, nullopt where it does not load. A rule with a Command is refused
// when `commandFile` is given and others may change that file.
struct TRulesRead {
  std::vector<TRuleSection> Sections;
  std::vector<std::optional<TWatchRule>> Rules;  // one per section
  std::vector<TRuleProblem> Problems;
};

TRulesRead ReadRules(std::string_view text, const std::string* commandFile) {
  TRulesRead read{FindRuleSections(text), {}, {}};
  const std::vector<bool> first = FirstOfTheirName(read.Sections);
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
        read.Problems.push_back(
            {name, "Command", MessageWith(KCommandRefusedMessage, {name, *commandFile})});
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

// `text` with its rule sections made those of the rules of `list`: the section of a rule the
// list holds is edited in place; the section of a rule that loads from `text` but is not in
// the list goes, with the sections of its name after it; a new rule's section is added after
// that of the rule before it in the list (before the first kept one when none is). Sections
// that do not load (read with `commandFile`, as ReadWatchList reads them) stay as they are.
std::string SetRules(std::string_view text, const TWatchList& list,
                     const std::string* commandFile) {
  const std::string_view lineEnd = LineEndOf(text);
  const TRulesRead read = ReadRules(text, commandFile);
  const std::vector<bool> first = FirstOfTheirName(read.Sections);
  std::vector<TTextEdit> edits;
  auto sectionOf = [&](const TWatchRule& rule) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < read.Sections.size(); ++i) {
      if (first[i] && read.Sections[i].Name == rule.Name) return i;
    }
    return std::nullopt;
  };
  std::vector<bool> kept(read.Sections.size(), false);
  for (const TWatchRule& rule : list) {
    if (const std::optional<std::size_t> i = rule.IsPhrase() ? std::nullopt : sectionOf(rule)) {
      kept[*i] = true;
    }
  }
  for (std::size_t i = 0; i < read.Sections.size(); ++i) {
    if (!read.Rules[i] || kept[i]) continue;
    for (std::size_t j = i; j < read.Sections.size(); ++j) {
      const TRuleSection& gone = read.Sections[j];
      if (j == i || (!first[j] && EqualIgnoringAsciiCase(gone.Name, read.Sections[i].Name))) {
        edits.push_back({gone.Header.Start, gone.RemoveEnd, {}});
      }
    }
  }
  // Where the next new rule goes: after the last kept section passed in the list.
  std::optional<std::size_t> previous;
  bool appended = false;
  std::optional<std::size_t> firstKept;
  for (std::size_t i = 0; i < kept.size() && !firstKept; ++i) {
    if (kept[i]) firstKept = i;
  }
  for (const TWatchRule& rule : list) {
    if (rule.IsPhrase()) continue;
    if (const std::optional<std::size_t> i = sectionOf(rule); i && kept[*i]) {
      EditRuleKeys(read.Sections[*i], rule, lineEnd, edits);
      previous = i;
      continue;
    }
    const std::string section = NewRuleSection(rule, lineEnd);
    if (previous) {
      const TRuleSection& before = read.Sections[*previous];
      edits.push_back({before.LastKept.Next, before.LastKept.Next,
                       AfterLine(before.LastKept, lineEnd) + std::string(lineEnd) + section});
    } else if (firstKept) {
      const std::size_t at = read.Sections[*firstKept].Header.Start;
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
std::string SetPhrases(std::string_view text, const std::vector<std::string_view>& phrases) {
  const std::string_view lineEnd = LineEndOf(text);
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
  const std::string written = SetRules(SetPhrases(text, phrases), list, &path);
  const TWatchList readBack = WatchListOf(written, nullptr).List;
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
