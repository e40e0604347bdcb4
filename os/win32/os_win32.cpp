// The OS seam on Windows: each call is the Win32 function the interface is named after,
// with the caller's flags passed through unchanged. Sharing, attributes and error codes are
// the system's own; nothing is emulated here.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "os/os.h"

#include <string>
#include <string_view>

namespace os {

const std::uint32_t kErrorFileNotFound = ERROR_FILE_NOT_FOUND;
const std::uint32_t kErrorPathNotFound = ERROR_PATH_NOT_FOUND;
const std::uint32_t kErrorInvalidName = ERROR_INVALID_NAME;
const std::uint32_t kErrorFileExists = ERROR_FILE_EXISTS;
const std::uint32_t kErrorAlreadyExists = ERROR_ALREADY_EXISTS;
const std::uint32_t kErrorFileTooLarge = ERROR_FILE_TOO_LARGE;
const std::uint32_t kErrorAccessDenied = ERROR_ACCESS_DENIED;
// "The request is not supported": the name opened, but as a device or pipe the tool does not work on.
const std::uint32_t kErrorNotRegularFile = ERROR_NOT_SUPPORTED;
const std::uint32_t kErrorSharingViolation = ERROR_SHARING_VIOLATION;
// "The file cannot be accessed by the system", as Windows answers for a link it will not follow.
const std::uint32_t kErrorSymbolicLink = ERROR_CANT_ACCESS_FILE;
// What the move over a folder answers.
const std::uint32_t kErrorIsFolder = ERROR_ACCESS_DENIED;
const std::uint32_t kErrorNotSupported = ERROR_NOT_SUPPORTED;

const char kPathDelimiters[] = "\\/:";

namespace {

HANDLE ToWin32(Handle file) { return reinterpret_cast<HANDLE>(file); }

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (valid()) {
      // Closing must not disturb the error the search itself left.
      const DWORD error = GetLastError();
      FindClose(handle_);
      SetLastError(error);
    }
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Keeps the caller's last error across console output, so a failure can still be reported
// after its message was written.
class LastErrorGuard {
 public:
  LastErrorGuard() : error_(GetLastError()) {}
  ~LastErrorGuard() { SetLastError(error_); }
  LastErrorGuard(const LastErrorGuard&) = delete;
  LastErrorGuard& operator=(const LastErrorGuard&) = delete;

 private:
  DWORD error_;
};

void WriteStandard(DWORD which, const std::string& bytes) {
  LastErrorGuard keep;
  const HANDLE out = GetStdHandle(which);
  // A GUI-started or detached process has no console: its output simply goes nowhere.
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    if (!WriteFile(out, next, chunk, &written, nullptr) || written == 0) return;
    next += written;
    left -= written;
  }
}

// Opened with FILE_FLAG_OPEN_REPARSE_POINT, a symbolic link or junction is the link itself.
bool IsLink(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return false;
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (info.ReparseTag == IO_REPARSE_TAG_SYMLINK || info.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Moves the file over the path, read-only or not. The attribute is cleared only just before
// the move and put back if the move fails. A link's attributes are its own: what it leads to
// is never changed.
bool MoveOverFile(const std::string& from, const std::string& to) {
  const DWORD attributes = GetFileAttributesA(to.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
  if (readOnly && !SetFileAttributesA(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  if (readOnly) {
    const DWORD error = GetLastError();
    SetFileAttributesA(to.c_str(), attributes);
    SetLastError(error);
  }
  return false;
}

}  // namespace

Handle FileOpen(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                std::uint32_t flagsAndAttributes) {
  const HANDLE file = CreateFileA(path.c_str(), access, share, nullptr, disposition, flagsAndAttributes, nullptr);
  // Device names (CON, NUL, COM1) and pipes open like files; a read from one can block or never end.
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    SetLastError(ERROR_NOT_SUPPORTED);
    return kInvalidHandle;
  }
  if (file != INVALID_HANDLE_VALUE && (flagsAndAttributes & kFlagOpenReparsePoint) != 0 && IsLink(file)) {
    CloseHandle(file);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return kInvalidHandle;
  }
  return reinterpret_cast<Handle>(file);
}

bool FileRead(Handle file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  auto* bytes = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  bool ok = true;
  while (ok && total < count) {
    DWORD read = 0;
    ok = ReadFile(ToWin32(file), bytes + total, count - total, &read, nullptr) != FALSE;
    if (ok && read == 0) break;
    total += read;
  }
  if (done != nullptr) *done = total;
  return ok;
}

bool FileWrite(Handle file, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::uint32_t total = 0;
  bool ok = true;
  while (ok && total < count) {
    DWORD written = 0;
    ok = WriteFile(ToWin32(file), bytes + total, count - total, &written, nullptr) != FALSE;
    // A write that makes no progress would never end.
    if (ok && written == 0) ok = (SetLastError(ERROR_HANDLE_DISK_FULL), false);
    total += written;
  }
  if (done != nullptr) *done = total;
  return ok;
}

bool FileSeek(Handle file, std::int64_t distance, SeekOrigin origin, std::int64_t* newPosition) {
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER position;
  position.QuadPart = 0;
  // SeekOrigin carries FILE_BEGIN, FILE_CURRENT and FILE_END.
  const BOOL ok = SetFilePointerEx(ToWin32(file), move, &position, static_cast<DWORD>(origin));
  if (ok && newPosition != nullptr) *newPosition = position.QuadPart;
  return ok != FALSE;
}

std::uint32_t FileSize(Handle file, std::uint32_t* high) {
  DWORD highPart = 0;
  const DWORD low = GetFileSize(ToWin32(file), high != nullptr ? &highPart : nullptr);
  if (high != nullptr) *high = highPart;
  return low;
}

bool FileTruncate(Handle file, std::int64_t length) {
  std::int64_t position = 0;
  return FileSeek(file, length, SeekOrigin::Begin, &position) && SetEndOfFile(ToWin32(file)) != FALSE;
}

bool FileClose(Handle file) { return CloseHandle(ToWin32(file)) != FALSE; }

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

Handle CreateUnnamedFile(const std::string&) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return kInvalidHandle;
}

bool NameUnnamedFile(Handle, const std::string&) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

bool MoveFileTo(const std::string& from, const std::string& to, MoveMode mode) {
  if (mode == MoveMode::ReplaceExisting) return MoveOverFile(from, to);
  if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
  return false;
}

// Windows' move refuses a read-only file, a folder and a file held open without sharing
// deletion; Wine's replaces a read-only file, so the attribute is what counts.
bool LookAtEntry(const std::string& path, EntryKind* kind) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  EntryKind found = EntryKind::File;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    found = EntryKind::None;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    found = EntryKind::Folder;
  } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    found = EntryKind::ReadOnlyFile;
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    found = EntryKind::Link;
  }
  if (kind != nullptr) *kind = found;
  return true;
}

std::uint32_t GetAttributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool SetAttributes(const std::string& path, std::uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

bool FindEntryAttributes(const std::string& path, std::uint32_t* attributes) {
  WIN32_FIND_DATAA found;
  const FindHandle search(FindFirstFileA(path.c_str(), &found));
  if (!search.valid()) return false;
  if (attributes != nullptr) *attributes = found.dwFileAttributes;
  return true;
}

std::uint32_t SetErrorMode(std::uint32_t mode) { return ::SetErrorMode(mode); }

bool MakeDirectory(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != FALSE; }

std::string FullPathName(const std::string& path) {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    // Too small a buffer is answered with the size needed, terminator included.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

std::uint32_t LastError() { return GetLastError(); }

void SetLastErrorCode(std::uint32_t code) { SetLastError(code); }

std::string ErrorText(std::uint32_t code) {
  // System messages are short; a longer one is retried with more room, up to the 64K limit.
  for (DWORD size = 512; size <= 0x10000; size *= 2) {
    std::string buffer(size, '\0');
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer.data(), size, nullptr);
    if (length != 0) {
      buffer.resize(length);
      return buffer;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  return {};
}

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool SameTextInUserLocale(std::string_view a, std::string_view b) {
  // Explicit lengths, so that a zero byte inside either text is compared, not taken as its end.
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string AnsiToOemText(const std::string& text) {
  std::string converted(text.size(), '\0');
  // The explicit length converts embedded NULs too, so the result stays byte for byte aligned.
  if (!text.empty()) CharToOemBuffA(text.data(), converted.data(), static_cast<DWORD>(text.size()));
  return converted;
}

std::string ExecutablePath() {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A full buffer means the name was cut short.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::uint32_t ProcessId() { return GetCurrentProcessId(); }

void IgnoreBrokenPipes() {}

void ReleaseConsole() { FreeConsole(); }

int MessageDialog(const std::string& text, const std::string& caption, std::uint32_t flags) {
  return MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

void WriteStandardOutput(const std::string& bytes) { WriteStandard(STD_OUTPUT_HANDLE, bytes); }

void WriteStandardError(const std::string& bytes) { WriteStandard(STD_ERROR_HANDLE, bytes); }

}  // namespace os
