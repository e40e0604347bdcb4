/*
 * Turns command arguments into the list of files to store, along with the arguments and files that
 * were refused and why. ExpandInputs first resolves each argument as a pattern, a folder or a
 * plain path, then goes through everything found and takes out the archive and its journal. Files
 * keep the order of the arguments, and those from one folder are sorted by name.
 */
#include "app/input_files.h"

#include <algorithm>

#include "app/entry_selection.h"
#include "lod/archive/journal.h"
#include "os/os.h"
#include "rtl/ascii.h"
#include "support/path.h"

namespace app {

namespace {

// Letter case aside first, as a Windows folder lists its files.
bool NameBefore(const os::DirectoryItem& a, const os::DirectoryItem& b) {
  const std::string fa = rtl::UpperCaseAscii(a.name);
  const std::string fb = rtl::UpperCaseAscii(b.name);
  // "a.txt" comes before "B.txt", though its bytes sort after. Names that differ in case alone are
  // ordered by their bytes, so the order does not depend on how the system lists them.
  return fa != fb ? fa < fb : a.name < b.name;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // A drive such as "C:" gets no backslash, since "C:x" and "C:\x" can be different files.
  return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

bool IsFolder(const std::string& path) {
  const std::uint32_t attributes = os::GetAttributes(path);
  // A path that does not exist counts as no folder, so ExpandInputs passes it on as a file.
  return attributes != os::kInvalidAttributes && (attributes & os::kAttributeDirectory) != 0;
}

std::vector<os::DirectoryItem> SortedItems(const std::string& folder, bool& readable) {
  std::vector<os::DirectoryItem> items;
  readable = os::ListDirectory(folder, items);
  std::sort(items.begin(), items.end(), NameBefore);
  return items;
}

// Files first, then each folder's, so that a folder's own files keep together.
void CollectFolder(const std::string& folder, bool recursive, std::vector<std::string>& files, std::string& failure) {
  bool readable = false;
  const std::vector<os::DirectoryItem> items = SortedItems(folder, readable);
  if (!readable) {
    failure = "the folder could not be read";
    return;
  }
  for (const os::DirectoryItem& item : items) {
    if (!item.folder) files.push_back(InFolder(folder, item.name));
  }
  if (!recursive) return;
  for (const os::DirectoryItem& item : items) {
    // All levels share one list and one failure text: an unreadable folder further down does not
    // stop the folders beside it, and the files already collected stay.
    if (item.folder) CollectFolder(InFolder(folder, item.name), recursive, files, failure);
  }
}

// An empty path equals nothing, not even another empty one.
bool SamePath(const std::string& a, const std::string& b) { return !a.empty() && rtl::SameTextAscii(a, b); }

}  // namespace

InputFiles ExpandInputs(const std::vector<std::string>& given, bool recursive, const std::string& archivePath) {
  InputFiles inputs;
  std::vector<std::string> found;
  for (const std::string& argument : given) {
    std::vector<std::string> files;
    std::string failure;
    const std::string folder = support::PathFolder(argument);
    const std::string name = support::PathFileName(argument);
    // Where the system leaves wildcards to the program they are expanded here; elsewhere the
    // argument is taken literally as a folder or file.
    if (os::ExpandsOwnWildcards() && IsPattern(argument)) {
      if (IsPattern(folder)) {
        failure = "a pattern may stand in the file's name only, not in its folder";
      } else {
        bool readable = false;
        for (const os::DirectoryItem& item : SortedItems(folder, readable)) {
          if (!item.folder && MatchesPattern(name, item.name)) files.push_back(folder + item.name);
        }
        if (files.empty()) failure = "no file matches this pattern";
      }
    } else if (IsFolder(argument)) {
      CollectFolder(argument, recursive, files, failure);
      // A reason already set by CollectFolder is kept, so an unreadable folder is not reported as
      // empty.
      if (files.empty() && failure.empty()) {
        failure = recursive ? "the folder holds no files"
                            : "the folder holds no files (--recursive goes down into its folders)";
      }
    } else {
      files.push_back(argument);
    }
    if (!failure.empty()) inputs.failures.push_back({argument, failure});
    // This happens even after a failure, so a folder that was read in part gives both a report and
    // its files.
    found.insert(found.end(), files.begin(), files.end());
  }
  const std::string archive = os::FullPathName(archivePath);
  const std::string journal = os::FullPathName(lod::JournalPath(archivePath));
  for (const std::string& file : found) {
    // Full paths serve the comparison alone, so that another spelling of the archive's path is
    // recognized too; the list keeps the path as it was found.
    const std::string full = os::FullPathName(file);
    if (SamePath(full, archive)) {
      inputs.failures.push_back({file, "this is the archive itself, which is not stored into itself"});
    } else if (SamePath(full, journal)) {
      inputs.failures.push_back({file, "this is the archive's journal, which is not stored into the archive"});
    } else {
      inputs.files.push_back(file);
    }
  }
  return inputs;
}

}  // namespace app
