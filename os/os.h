#pragma once
// The one seam to the operating system. Everything above it speaks in the terms of the
// Win32 calls the tool was designed around; the POSIX implementation emulates them.
// Names avoid the Win32 macro names (CreateFile, MessageBox...) so that windows.h can
// sit beside this header.
//
// Both sides keep one contract:
// - A call that fails returns false (or the failure value it names) and sets the last error;
//   a call that succeeds may change it.
// - Out-parameters may be null. One that is given is written whenever the call succeeds;
//   a count of bytes done is written when it fails too, with what was done before the failure.
// - FileRead and FileWrite do the whole count: a read stops short only at the end of the file,
//   and a write never does. Interrupted or partial transfers are resumed inside the call.
// Only this header is seen by the layers above; what the platforms hold beside it is theirs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

// Access rights, sharing, dispositions and attributes carry their Win32 values.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kShareNone = 0;
inline constexpr std::uint32_t kShareRead = 0x1;
inline constexpr std::uint32_t kShareWrite = 0x2;

inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kOpenAlways = 4;

inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kFlagSequentialScan = 0x08000000u;
// FileOpen does not follow a symbolic link at the path: it refuses it with kErrorSymbolicLink.
inline constexpr std::uint32_t kFlagOpenReparsePoint = 0x00200000u;
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t kInvalidFileSize = 0xFFFFFFFFu;

inline constexpr std::uint32_t kFailCriticalErrors = 0x1;

inline constexpr std::uint32_t kMessageBoxError = 0x10;
inline constexpr std::uint32_t kMessageBoxInformation = 0x40;

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// Error codes in the platform's own numbering (Win32 codes or errno values).
extern const std::uint32_t kErrorFileNotFound;
extern const std::uint32_t kErrorPathNotFound;
extern const std::uint32_t kErrorInvalidName;
extern const std::uint32_t kErrorFileExists;
// A folder could not be made because something of that name is there (Win32 says so with
// its own code; errno with kErrorFileExists).
extern const std::uint32_t kErrorAlreadyExists;
extern const std::uint32_t kErrorFileTooLarge;
extern const std::uint32_t kErrorAccessDenied;
// FileOpen's refusal of anything but a regular file on a disk: a pipe, a device, a socket,
// or a file the kernel makes up as it is read.
extern const std::uint32_t kErrorNotRegularFile;
// FileOpen's refusal because another open of the file keeps this one out, as the two opens'
// access and sharing say.
extern const std::uint32_t kErrorSharingViolation;
// FileOpen's refusal of a symbolic link when it was asked not to follow one.
extern const std::uint32_t kErrorSymbolicLink;
// A folder where a file was to be written.
extern const std::uint32_t kErrorIsFolder;
// What the file system or the system cannot do (an unnamed file).
extern const std::uint32_t kErrorNotSupported;

// The characters that end a folder in a path: "\" and "/", and on Windows ":" too, which ends
// a drive name. Elsewhere a colon is an ordinary character of a name.
extern const char kPathDelimiters[];

// Files. Paths use "\" (the POSIX side maps it to "/").
// FileOpen opens regular files only, and never blocks on what it then refuses.
Handle FileOpen(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                std::uint32_t flagsAndAttributes);
// Reads count bytes, fewer only where the file ends first; *done says how many.
bool FileRead(Handle file, void* buffer, std::uint32_t count, std::uint32_t* done);
// Writes all count bytes or fails; *done says how many reached the file.
bool FileWrite(Handle file, const void* buffer, std::uint32_t count, std::uint32_t* done);
bool FileSeek(Handle file, std::int64_t distance, SeekOrigin origin, std::int64_t* newPosition);
// Low 32 bits of the size; the high bits go to *high when it is given.
// kInvalidFileSize with a last error of 0 is a valid size.
std::uint32_t FileSize(Handle file, std::uint32_t* high);
// Cuts or extends the file to the given length and leaves the position there.
bool FileTruncate(Handle file, std::int64_t length);
bool FileClose(Handle file);
bool RemoveFile(const std::string& path);

// A new file without a name in the folder (empty for the current one), open for writing, so
// that its bytes are whole before anyone can see it. kInvalidHandle with kErrorNotSupported
// where the file system or the system has none (always on Windows): a named file must do.
Handle CreateUnnamedFile(const std::string& folder);
// Gives an unnamed file the path, but only where nothing is yet: kErrorFileExists when
// something is there, a dangling symbolic link included. kErrorNotSupported where the
// system cannot name it after all; the file then stays unnamed.
bool NameUnnamedFile(Handle file, const std::string& path);

// How a move treats what is at its destination.
enum class MoveMode { KeepExisting, ReplaceExisting };
// Moves the file at `from` to `to` in the same folder. KeepExisting refuses anything at `to`
// with kErrorFileExists; ReplaceExisting replaces a file there, read-only or not (the new
// file keeps its own attributes, and a refused move leaves the old one's as they were), and
// a symbolic link there is replaced itself. A folder at `to` is always refused. A failed move
// leaves `from` in place.
bool MoveFileTo(const std::string& from, const std::string& to, MoveMode mode);

// What stands at a path itself: a symbolic link is not followed.
enum class EntryKind { None, File, ReadOnlyFile, Folder, Link, Other };
// False with the last error when the look fails for another reason than nothing being there.
// Windows counts an entry whose attributes it cannot read as none, and a read-only link as a
// read-only file; a file that is neither a regular file nor a folder (a FIFO, a device) is Other.
bool LookAtEntry(const std::string& path, EntryKind* kind);

std::uint32_t GetAttributes(const std::string& path);  // kInvalidAttributes on failure
bool SetAttributes(const std::string& path, std::uint32_t attributes);
// Looks the path up in its folder, as a directory search does; the entry's attributes on success.
bool FindEntryAttributes(const std::string& path, std::uint32_t* attributes);
std::uint32_t SetErrorMode(std::uint32_t mode);  // returns the previous mode
bool MakeDirectory(const std::string& path);
// The absolute, normalised form of the path, or empty on failure.
std::string FullPathName(const std::string& path);

std::uint32_t LastError();
void SetLastErrorCode(std::uint32_t code);
// The OS's own text for an error code, untrimmed.
std::string ErrorText(std::uint32_t code);

// Code page.
bool IsLeadByte(unsigned char byte);
// Whether the texts are equal but for letter case, as the user's locale compares them (Win32
// CompareStringA, user default locale, case ignored). Without such a locale the ASCII letters
// A to Z alone are folded.
bool SameTextInUserLocale(std::string_view a, std::string_view b);
std::string AnsiToOemText(const std::string& text);  // same length as the input

// Logical palettes, as GDI keeps them: a handle of 0 means failure, with the last error set.
using PaletteHandle = std::intptr_t;
struct PaletteEntry {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t flags;
};
// A bitmap uses at most 256 entries. GDI makes palettes of any count its description can
// carry, 0 and more than 256 included; a larger count is refused as an invalid parameter.
inline constexpr std::uint32_t kMaxPaletteEntries = 256;
inline constexpr std::uint32_t kMaxPaletteDescriptionEntries = 0xFFFF;
PaletteHandle CreatePaletteFromEntries(const PaletteEntry* entries, std::uint32_t count);
// Copies entries start to start + count - 1, as far as the palette has them, and returns how
// many it copied (0 on failure). Without an output it returns the palette's size.
std::uint32_t ReadPaletteEntries(PaletteHandle palette, std::uint32_t start, std::uint32_t count, PaletteEntry* out);
bool ReleasePalette(PaletteHandle palette);

// Large buffers: pages that the system hands out zero-filled on first touch, in large
// pages where it can (first touches of many small pages dominate big stores otherwise).
// Nothing on failure.
void* AllocatePages(std::size_t size);
void FreePages(void* pages, std::size_t size);
// Called first thing in main: the heap keeps the memory it frees and grows in large pages,
// so that tables and records of a few hundred KiB are not paid for a small page at a time.
void PrepareHeap();

// Process and user interface.
// Called first thing in main: a write to a pipe whose reader is gone then fails like any
// other write instead of ending the process (POSIX's SIGPIPE). Nothing to do on Windows.
void IgnoreBrokenPipes();
std::string ExecutablePath();
std::uint32_t ProcessId();
void ReleaseConsole();
int MessageDialog(const std::string& text, const std::string& caption, std::uint32_t flags);
void WriteStandardOutput(const std::string& bytes);
void WriteStandardError(const std::string& bytes);
// Whether standard error is a terminal (a console), where a progress line may be redrawn.
bool StandardErrorIsTerminal();

}  // namespace os

// Folders and wildcards, for tools that take many files at once.
namespace os {

struct DirectoryItem {
  std::string name;
  // A folder of its own, not a link to one, so that going down never loops.
  bool folder = false;
};

// The items of the folder ("." and ".." left out) in no particular order; false with the last
// error set when the folder cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirectoryItem>& items);
// Whether a program is handed "*" and "?" in its file arguments as typed and must expand them
// itself: the Windows command line does not, a POSIX shell does.
bool ExpandsOwnWildcards();
// The folder separator people see in this system's paths.
char ShownSeparator();

}  // namespace os
