#pragma once
// The one seam to the operating system. Everything above it speaks in the terms of the
// Win32 calls the tool was designed around; the POSIX implementation emulates them.
// Names avoid the Win32 macro names (CreateFile, MessageBox...) so that windows.h can
// sit beside this header.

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

// The characters that end a folder in a path: "\" and "/", and on Windows ":" too, which ends
// a drive name. Elsewhere a colon is an ordinary character of a name.
extern const char kPathDelimiters[];

// Files. Paths use "\" (the POSIX side maps it to "/"). Every call sets the last error.
// FileOpen opens regular files only, and never blocks on what it then refuses.
Handle FileOpen(const std::string& path, std::uint32_t access, std::uint32_t share,
                std::uint32_t disposition, std::uint32_t flagsAndAttributes);
bool FileRead(Handle file, void* buffer, std::uint32_t count, std::uint32_t* done);
bool FileWrite(Handle file, const void* buffer, std::uint32_t count, std::uint32_t* done);
bool FileSeek(Handle file, std::int64_t distance, SeekOrigin origin, std::int64_t* newPosition);
// Low 32 bits of the size; the high bits go to *high when it is given.
// kInvalidFileSize with a last error of 0 is a valid size.
std::uint32_t FileSize(Handle file, std::uint32_t* high);
// Cuts or extends the file to the given length.
bool FileTruncate(Handle file, std::int64_t length);
bool FileClose(Handle file);
bool RemoveFile(const std::string& path);
// Makes a file holding exactly these bytes appear at the path, but only where nothing is yet:
// the bytes are written whole under a name nobody opens, then the file takes the path. A
// failure or a kill never leaves a partial file at the path. False with kErrorFileExists
// when something is already there.
bool PublishNewFile(const std::string& path, const void* data, std::uint32_t count);

// What a replacement does with a read-only file at its path.
enum class ReadOnlyTarget { Refuse, Replace };

// Makes a file holding exactly these bytes take the path, replacing a file that is there; a
// read-only one is refused (kErrorAccessDenied) unless asked to be replaced too. The bytes are
// written whole under a private name in the path's folder first, so the path always holds the
// old file or the whole new one; a failure leaves no private file behind and every attribute
// as it was. A symbolic link at the path is replaced itself: nothing is written through it,
// and what it leads to keeps its content and its attributes.
bool ReplaceFileWith(const std::string& path, const void* data, std::uint32_t count, ReadOnlyTarget readOnly);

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
std::uint32_t ReadPaletteEntries(PaletteHandle palette, std::uint32_t start, std::uint32_t count,
                                 PaletteEntry* out);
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
