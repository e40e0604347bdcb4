#pragma once
// Which entries a command's names and patterns mean, the same way for list, extract and remove.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lod/archive/lod.h"

namespace app {

// Hands over a name, as stored or as given, and what to say about it.
using EntryReporter = std::function<void(const std::string& name, const std::string& text)>;

// "*" any run of characters, "?" any one; ASCII letters match in either case, as entry names
// compare.
bool MatchesPattern(std::string_view pattern, std::string_view name);
bool IsPattern(std::string_view text);

struct EntrySelection {
  // Indexes into the table, each once, in the order the names were given (a pattern's matches
  // in table order).
  std::vector<std::size_t> indexes;
  // A name or pattern that found only a picture entry by its BMP file's name: what was given, and the entry.
  struct PictureAlias {
    std::string given;
    std::string entry;
  };
  std::vector<PictureAlias> aliases;
  // Names and patterns that found nothing.
  std::vector<std::string> unmatched;
};

// Where nothing matches a name or pattern as given, a picture entry whose extracted file it
// names is taken ("Tree.bmp" finds "Tree.pcx").
EntrySelection SelectEntries(const lod::TLOD& archive, const std::vector<std::string>& namesOrPatterns);

// The one wording of a name or pattern that found nothing, for every command.
std::string NothingFoundText(const std::string& given);
std::string PictureAliasText(const std::string& entry);

}  // namespace app
