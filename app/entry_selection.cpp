/*
 * Finds the table entries that a list of names and patterns stands for. SelectEntries tries each
 * one against the stored names and, if that finds nothing, against the file names of the picture
 * entries, gathering the indexes, aliases and misses in one result. Plain names take the same way
 * through MatchesPattern, where without wildcards they amount to a comparison that ignores ASCII
 * case.
 */
#include "app/entry_selection.h"

#include <algorithm>

#include "app/printable_name.h"
#include "lod/archive/entry_file_name.h"
#include "rtl/ascii.h"

namespace app {

namespace {

// Finds with "name" as the entry names are, or as the picture entries' files are named.
std::vector<std::size_t> Matching(const lod::TLOD& archive, const std::string& given, bool byFileName) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < archive.Entries.size(); ++i) {
    const std::string stored = archive.Entries[i].NameText();
    if (byFileName && !lod::IsPictureEntryName(stored)) continue;
    const std::string name = byFileName ? lod::EntryFileName(stored) : stored;
    if (MatchesPattern(given, name)) found.push_back(i);
  }
  return found;
}

}  // namespace

bool IsPattern(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Iterative, with one point to come back to: a star's match widens one character at a time,
// so the work stays within the lengths' product however many stars there are.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  const auto same = [](char a, char b) {
    return rtl::LowerAscii(static_cast<unsigned char>(a)) == rtl::LowerAscii(static_cast<unsigned char>(b));
  };
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    // The star is tested before the literal comparison, or a "*" in the name itself would use it
    // up as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // For "*.pcx" against "a.b.pcx" the first dot matches but "p" fails on "b"; the star then
      // widens until it covers "a.b", and the rest matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing at all, so "Tree*" finds "Tree", while "Tree?" still wants one
  // more character.
  return p == pattern.size();
}

EntrySelection SelectEntries(const lod::TLOD& archive, const std::vector<std::string>& namesOrPatterns) {
  EntrySelection selection;
  const auto take = [&](std::size_t index) {
    // An entry found by several names keeps the place of its first finding.
    if (std::find(selection.indexes.begin(), selection.indexes.end(), index) == selection.indexes.end()) {
      selection.indexes.push_back(index);
    }
  };
  for (const std::string& given : namesOrPatterns) {
    std::vector<std::size_t> found = Matching(archive, given, false);
    if (found.empty()) {
      found = Matching(archive, given, true);
      for (const std::size_t index : found) selection.aliases.push_back({given, archive.Entries[index].NameText()});
    }
    if (found.empty()) selection.unmatched.push_back(given);
    for (const std::size_t index : found) take(index);
  }
  return selection;
}

std::string NothingFoundText(const std::string& given) {
  return IsPattern(given) ? "no entry of the archive matches this pattern" : "the archive holds no entry of this name";
}

std::string PictureAliasText(const std::string& entry) {
  return "taken as the picture entry \"" + PrintableName(entry) + "\", which is extracted under this name";
}

}  // namespace app
