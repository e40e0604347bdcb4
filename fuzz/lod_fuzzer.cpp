// LOD archives as other tools may have written them: opened with the table checks, every
// entry extracted, and stores into the archive, which must keep what they promise.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "lod/archive/journal.h"
#include "lod/archive/lod.h"
#include "rtl/exception.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Extract fills the bytes the file lacks with zeros only up to the archive's own size, but a
// zlib stream may still inflate to a thousand times its bytes, which is legitimate and no
// finding; entries of such sizes are left out.
constexpr std::int32_t kLargestExtract = 16 << 20;

// One folder for the whole run, made once and removed at exit; each input replaces the
// archive in it. TMPDIR picks where (a memory file system keeps the runs fast).
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (fs::temp_directory_path() / "baleworth-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const std::string& ArchivePath() {
  static const RunFolder folder;
  static const std::string path = folder.Path() + "/fuzz.lod";
  return path;
}

void WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FUZZ_CHECK(out.good());
}

Bytes ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<Bytes> TryExtract(lod::TLOD& archive, std::size_t index) {
  if (archive.Entries[index].Size > kLargestExtract) return std::nullopt;
  try {
    archive.Extract(static_cast<std::int32_t>(index), "");
  } catch (const rtl::Exception&) {
    return std::nullopt;
  }
  FUZZ_CHECK(archive.LastData.size() == static_cast<std::size_t>(archive.Entries[index].Size));
  return archive.LastData;
}

std::optional<lod::TLOD> TryOpen(const std::string& path) {
  lod::TLOD archive;
  archive.FileName = path;
  try {
    archive.Open();
  } catch (const rtl::Exception&) {
    FUZZ_CHECK(archive.Header.Count == 0 && archive.Entries.empty());
    return std::nullopt;
  }
  FUZZ_CHECK(archive.Entries.size() == static_cast<std::size_t>(archive.Header.Count));
  return archive;
}

struct KeptEntry {
  std::string name;
  Bytes data;
};

// Entries that a store must leave as they read: stored raw, wholly inside the file and past
// the table. (Bytes in the header or the table, or past the end of the file, are not the
// entry's to keep; a zlib stream may run on past its packed size into other bytes.)
std::vector<KeptEntry> EntriesToKeep(lod::TLOD& archive, const std::string& storedName, std::int64_t fileSize) {
  const std::int64_t tableEnd = lod::kHeaderSize + std::int64_t{lod::kRecordSize} * archive.Header.Count;
  std::vector<KeptEntry> kept;
  for (std::size_t i = 0; i < archive.Entries.size(); ++i) {
    const lod::TLodEntry& entry = archive.Entries[i];
    if (entry.PackedSize != 0 || entry.Offset < tableEnd || std::int64_t{entry.Offset} + entry.Size > fileSize)
      continue;
    if (archive.Find(storedName) == static_cast<int>(i)) continue;
    if (std::optional<Bytes> data = TryExtract(archive, i)) kept.push_back({entry.NameText(), std::move(*data)});
  }
  return kept;
}

Bytes ExtractByName(lod::TLOD& archive, const std::string& name) {
  const int index = archive.Find(name);
  FUZZ_CHECK(index >= 0);
  archive.Extract(index, "");
  return archive.LastData;
}

// A store is all or nothing: either the archive is as before, or it holds the new entry and
// every other entry as it was.
void StoreAndCheck(lod::TLOD& archive, const std::string& name, const Bytes& data) {
  const Bytes before = ReadWhole(archive.FileName);
  const std::vector<KeptEntry> kept = EntriesToKeep(archive, name, static_cast<std::int64_t>(before.size()));
  try {
    archive.Store(data, name);
  } catch (const rtl::Exception&) {
    FUZZ_CHECK(ReadWhole(archive.FileName) == before);
    FUZZ_CHECK(!fs::exists(lod::JournalPath(archive.FileName)));
    return;
  }
  FUZZ_CHECK(!fs::exists(lod::JournalPath(archive.FileName)));
  std::optional<lod::TLOD> reopened = TryOpen(archive.FileName);
  FUZZ_CHECK(reopened.has_value());
  FUZZ_CHECK(ExtractByName(*reopened, name) == data);
  for (const KeptEntry& entry : kept) FUZZ_CHECK(ExtractByName(*reopened, entry.name) == entry.data);
  archive = std::move(*reopened);
}

// A name the archive can take: the first entry's, when it fits, so that a store replaces.
std::optional<std::string> ReplaceableName(const lod::TLOD& archive) {
  for (const lod::TLodEntry& entry : archive.Entries) {
    const std::string name = entry.NameText();
    if (!name.empty() && name.size() < lod::kNameSize) return name;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ArchivePath();
  fs::remove(lod::JournalPath(path));
  WriteWhole(path, data, size);

  std::optional<lod::TLOD> archive = TryOpen(path);
  if (!archive) return 0;
  for (std::size_t i = 0; i < archive->Entries.size(); ++i) TryExtract(*archive, i);

  // Data taken from the input, so that its length and how well it packs vary: some of it
  // grows an entry, some fits in place.
  const Bytes tail(data + size / 2, data + size);
  if (const std::optional<std::string> name = ReplaceableName(*archive)) StoreAndCheck(*archive, *name, tail);
  StoreAndCheck(*archive, "fuzz-new.txt", Bytes(tail.rbegin(), tail.rend()));
  return 0;
}
