#pragma once
// One open of the archive for a whole action, from its first read to its last write, so that
// what it backs up or extracts is what it replaces or what the table says, and no other run
// sees half of it. A writer's hold keeps every other open out; a reader's lets other readers in
// and keeps writers out.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rtl/file_stream.h"

namespace lod {

class TLOD;

// How long an open of the archive waits while another program holds it. Nothing: it fails at
// once with the platform's own sharing failure, as the drop tool always has.
using InUseWait = std::optional<std::chrono::milliseconds>;

// Runs `attempt` again while it fails because another program holds the archive, until the
// wait is over; then fails with a message that names the archive and says it is in use. The
// attempt must have changed nothing when it fails so.
void RetryWhileInUse(const std::string& archivePath, const InUseWait& wait, const std::function<void()>& attempt);

// The archive file opened in the mode (rtl's fm values), waiting as above.
std::unique_ptr<rtl::TFileStream> OpenArchiveFile(const std::string& path, std::uint16_t mode, const InUseWait& wait);

// The same for a reader, once no journal lies beside the archive: a change that a failed or
// killed run left half done is undone first, under a writer's open.
std::unique_ptr<rtl::TFileStream> OpenArchiveForReading(const std::string& path, std::uint16_t mode,
                                                        const InUseWait& wait);

enum class HoldKind { Reading, Writing };

// Opens the archive for the action (waiting as its WaitWhileInUse says) and loads its header
// and table afresh; until the hold goes, every operation of the archive reads and writes
// through this one open, and its table in memory is the file's. A writer first undoes a change
// that a failed or killed run left half done; a reader has it undone before it reads. A hold
// taken while one is held joins it: a reader joins any, a writer only a writer.
class ArchiveHold {
 public:
  ArchiveHold(TLOD& archive, HoldKind kind);
  ~ArchiveHold();
  ArchiveHold(const ArchiveHold&) = delete;
  ArchiveHold& operator=(const ArchiveHold&) = delete;

  HoldKind Kind() const { return kind_; }
  rtl::TStream& File();

 private:
  TLOD& archive_;
  HoldKind kind_;
  ArchiveHold* joined_ = nullptr;
  std::unique_ptr<rtl::TFileStream> file_;
};

}  // namespace lod
