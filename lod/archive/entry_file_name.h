#pragma once
// The file an entry becomes when it is extracted or backed up. Entry names come from the
// archive, which may come from anywhere, so they are checked before they become paths.

#include <optional>
#include <string>
#include <string_view>

namespace lod {

// Why the name does not name a file in the folder it is put in ("it holds a folder
// delimiter"), or nothing when it does. A plain name is not empty, not "." or "..", and has
// no folder delimiter ("\", "/", ":"), no control byte, and no trailing dot or space, which
// Windows drops (so "a.txt." would be written as "a.txt", and ".. " climb up).
std::optional<std::string> WhyNotPlainFileName(std::string_view name);

bool IsPictureEntryName(std::string_view name);

// A picture entry (".pcx") becomes a ".bmp" file of the same name, any other its own name.
std::string EntryFileName(const std::string& entryName);

// Whether two plain file names are one file in a folder. Letter case is ignored on every
// platform, as Windows does and as a game folder on a FAT or NTFS drive does under Linux.
bool IsSameFileName(std::string_view a, std::string_view b);

}  // namespace lod
