#pragma once
// Text added to the end of a file in a way that can be taken back, so that it can belong to a
// larger change that happens all or nothing (the object list's line, stored with its entries).
// The file is never written through a symbolic link, and every OS failure names its path.

#include <cstdint>
#include <string>

#include "os/os.h"

namespace support {

class UndoableAppend {
 public:
  // Looks at the file before anything is written: one that is there is opened for writing and
  // kept from other writers until this object goes (a write-protected one is made writable
  // first); for one that is not, its missing folders are created. A symbolic link, a folder or
  // a file that cannot be opened raises EOSError naming the path, and nothing has changed.
  // The file is a list of lines: a text it already holds as whole lines is not added again,
  // and one added after a last line without a line break starts with CR LF.
  UndoableAppend(std::string path, std::string text, std::string newFileText);
  ~UndoableAppend();
  UndoableAppend(const UndoableAppend&) = delete;
  UndoableAppend& operator=(const UndoableAppend&) = delete;

  const std::string& Path() const { return path_; }
  bool Existed() const { return handle_ != os::kInvalidHandle; }
  // The file's length before and after the write (0 before when it was not there).
  std::int64_t OldLength() const { return oldLength_; }
  std::int64_t NewLength() const;

  // Adds the text at the end of the file that was there, or makes the new file's text appear
  // whole where none was. A failure raises EOSError naming the path, and may leave part of the
  // text at the end of the file: Undo takes it back.
  void Write();
  // Cuts the file back to its old length, or removes the file that Write made.
  void Undo();

 private:
  void FitTextToTheLines();

  std::string path_;
  std::string text_;
  std::string newFileText_;
  os::Handle handle_ = os::kInvalidHandle;
  std::int64_t oldLength_ = 0;
  bool created_ = false;
};

// Takes back an append that a failed or killed run left half done or done: the file is cut to
// its old length, or removed when the run made it. Only a regular file whose length lies within
// what that run could have given it is touched, so a file that others have written since is
// left as it is. Never raises: what cannot be undone stays.
void UndoAppendLeftBehind(const std::string& path, bool existed, std::int64_t oldLength, std::int64_t newLength);

}  // namespace support
