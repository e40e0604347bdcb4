/*
 * Checks entry names and maps them to file names. The mapping does not run the check, so a caller
 * calls WhyNotPlainFileName before using a name as a path.
 */
#include "lod/archive/entry_file_name.h"

#include <algorithm>

#include "rtl/ascii.h"
#include "support/path.h"

namespace lod {

namespace {

bool IsControlByte(char c) {
  // Where char is signed, bytes from 0x80 up would otherwise compare as negative and count as
  // control bytes.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::optional<std::string> WhyNotPlainFileName(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name == "." || name == "..") return "it names a folder";
  if (name.find_first_of("\\/:") != std::string_view::npos) return "it holds a folder delimiter";
  if (std::any_of(name.begin(), name.end(), IsControlByte)) return "it holds a control byte";
  if (name.back() == '.' || name.back() == ' ') return "it ends in a dot or a space, which Windows drops";
  return std::nullopt;
}

bool IsPictureEntryName(std::string_view name) {
  return rtl::SameTextAscii(support::PathExt(std::string(name)), ".pcx");
}

std::string EntryFileName(const std::string& entryName) {
  // Both "a.pcx" and "a.bmp" become "a.bmp", so two entries can share one file name.
  return IsPictureEntryName(entryName) ? support::ReplacePathExt(entryName, ".bmp") : entryName;
}

bool IsSameFileName(std::string_view a, std::string_view b) { return rtl::SameTextAscii(a, b); }

}  // namespace lod
