/*
 * Lists a folder through a wildcard search whose handle closes itself on return, and answers two
 * fixed questions about Windows conventions.
 */
#include <windows.h>

#include "os/os.h"

namespace os {

namespace {

struct Search {
  HANDLE handle;
  ~Search() {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
  }
};

}  // namespace

bool ListDirectory(const std::string& path, std::vector<DirectoryItem>& items) {
  // "C:" becomes "C:*", the current folder of that drive; an added backslash would mean its root.
  const bool delimited = !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
  const std::string pattern = path.empty() ? "*" : path + (delimited ? "*" : "\\*");
  WIN32_FIND_DATAA found;
  const Search search{FindFirstFileA(pattern.c_str(), &found)};
  if (search.handle == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const DWORD attributes = found.dwFileAttributes;
    // A junction or a link to a folder is listed, but not as a folder.
    const bool folder =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    items.push_back(DirectoryItem{name, folder});
  } while (FindNextFileA(search.handle, &found));
  // FindNextFileA returns false on an error too; items found before it stay in the list.
  if (GetLastError() != ERROR_NO_MORE_FILES) return false;
  SetLastError(0);
  return true;
}

bool ExpandsOwnWildcards() { return true; }

char ShownSeparator() { return '\\'; }

}  // namespace os
