#include "support/private_file.h"

#include <atomic>
#include <utility>

#include "os/os.h"
#include "support/path.h"

namespace support {

namespace {

// A private name left by a killed run whose process number has come round again is skipped.
constexpr int kNameAttempts = 16;

// Short, so that it fits wherever the path's own name does.
std::string PrivateNameIn(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + ".baleworth-" + std::to_string(os::ProcessId()) + "-" + std::to_string(counter.fetch_add(1)) + ".new";
}

// Runs the step; when it fails, removes the private file and keeps the step's error.
template <typename Step>
bool OrRemove(const std::string& name, Step step) {
  if (step()) return true;
  const std::uint32_t error = os::LastError();
  os::RemoveFile(name);
  os::SetLastErrorCode(error);
  return false;
}

// An open file that is closed at the end of the scope unless it was closed before. Closing
// keeps the last error, so that the failure which ended the scope is the one reported.
class OpenFile {
 public:
  explicit OpenFile(os::Handle handle) : handle_(handle) {}
  ~OpenFile() { Drop(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  os::Handle Get() const { return handle_; }

  void Drop() {
    if (handle_ == os::kInvalidHandle) return;
    const std::uint32_t error = os::LastError();
    os::FileClose(std::exchange(handle_, os::kInvalidHandle));
    os::SetLastErrorCode(error);
  }
  // Closes after a write; a failed close reports a write that never reached the disk.
  bool CloseAfter(bool written) {
    if (written) return os::FileClose(std::exchange(handle_, os::kInvalidHandle));
    Drop();
    return false;
  }

 private:
  os::Handle handle_;
};

bool Refuse(std::uint32_t code) {
  os::SetLastErrorCode(code);
  return false;
}

// The bytes in a new file under a private name in the path's folder, closed.
bool WriteUnderPrivateName(const std::string& path, const void* data, std::uint32_t count, std::string* name) {
  const std::string folder = PathFolder(path);
  os::Handle handle = os::kInvalidHandle;
  for (int attempt = 0; handle == os::kInvalidHandle && attempt < kNameAttempts; ++attempt) {
    *name = PrivateNameIn(folder);
    handle = os::FileOpen(*name, os::kGenericWrite, os::kShareNone, os::kCreateNew, os::kAttributeNormal);
    if (handle == os::kInvalidHandle && os::LastError() != os::kErrorFileExists) return false;
  }
  if (handle == os::kInvalidHandle) return false;
  OpenFile file(handle);
  return OrRemove(*name, [&] { return file.CloseAfter(os::FileWrite(file.Get(), data, count, nullptr)); });
}

// The same, but where the file system allows it the bytes go into an unnamed file first, which
// gets the private name only once it is whole: a kill during the write leaves nothing behind.
bool WritePrivateFile(const std::string& path, const void* data, std::uint32_t count, std::string* name) {
  const std::string folder = PathFolder(path);
  OpenFile file(os::CreateUnnamedFile(folder));
  if (file.Get() == os::kInvalidHandle) {
    return os::LastError() == os::kErrorNotSupported && WriteUnderPrivateName(path, data, count, name);
  }
  if (!os::FileWrite(file.Get(), data, count, nullptr)) return false;
  bool named = false;
  for (int attempt = 0; !named && attempt < kNameAttempts; ++attempt) {
    *name = PrivateNameIn(folder);
    named = os::NameUnnamedFile(file.Get(), *name);
    if (!named && os::LastError() != os::kErrorFileExists) break;
  }
  if (named) return OrRemove(*name, [&] { return file.CloseAfter(true); });
  if (os::LastError() != os::kErrorNotSupported) return false;
  file.Drop();
  return WriteUnderPrivateName(path, data, count, name);
}

// 0 when a new file may take the path: nothing is there, a link, or a file that is not
// read-only or may be replaced as such.
std::uint32_t RefusalAt(const std::string& path, ReadOnlyTarget readOnly) {
  os::EntryKind kind = os::EntryKind::None;
  if (!os::LookAtEntry(path, &kind)) return os::LastError();
  switch (kind) {
    case os::EntryKind::Folder: return os::kErrorIsFolder;
    case os::EntryKind::Other: return os::kErrorNotRegularFile;
    case os::EntryKind::ReadOnlyFile: return readOnly == ReadOnlyTarget::Refuse ? os::kErrorAccessDenied : 0;
    default: return 0;
  }
}

}  // namespace

bool PublishNewFile(const std::string& path, const void* data, std::uint32_t count) {
  OpenFile file(os::CreateUnnamedFile(PathFolder(path)));
  const bool published = file.Get() != os::kInvalidHandle && os::FileWrite(file.Get(), data, count, nullptr) &&
                         os::NameUnnamedFile(file.Get(), path);
  file.Drop();
  if (published || os::LastError() != os::kErrorNotSupported) return published;
  return PublishUnderPrivateName(path, data, count);
}

bool PublishUnderPrivateName(const std::string& path, const void* data, std::uint32_t count) {
  std::string name;
  return WriteUnderPrivateName(path, data, count, &name) &&
         OrRemove(name, [&] { return os::MoveFileTo(name, path, os::MoveMode::KeepExisting); });
}

bool ReplaceFileWith(const std::string& path, const void* data, std::uint32_t count, ReadOnlyTarget readOnly) {
  if (const std::uint32_t refusal = RefusalAt(path, readOnly); refusal != 0) return Refuse(refusal);
  std::string name;
  if (!WritePrivateFile(path, data, count, &name)) return false;
  return OrRemove(name, [&] {
    // The path may have changed while the bytes were written.
    const std::uint32_t refusal = RefusalAt(path, readOnly);
    return refusal == 0 ? os::MoveFileTo(name, path, os::MoveMode::ReplaceExisting) : Refuse(refusal);
  });
}

}  // namespace support
