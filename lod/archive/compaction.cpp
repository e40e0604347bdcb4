#include "lod/archive/compaction.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "lod/archive/archive_table.h"
#include "lod/archive/archive_update.h"
#include "lod/archive/compaction_plan.h"
#include "lod/archive/journal.h"
#include "rtl/file_stream.h"
#include "support/file_removal.h"

namespace lod {

namespace {

constexpr std::int64_t kPieceBytes = 1 << 20;

// Old bytes of the archive that the compaction writes over, kept in the journal.
struct SavedPart {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int64_t journalAt = 0;
};

void ReadAt(rtl::TStream& stream, std::int64_t offset, std::span<std::uint8_t> bytes) {
  stream.SeekExactly(offset);
  stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void WriteAt(rtl::TStream& stream, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  stream.SeekExactly(offset);
  stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// The table area as the compacted archive has it, and the part of it that differs from the
// file's bytes there now: [first, last) of the new bytes.
struct TableArea {
  std::vector<std::uint8_t> bytes;
  std::size_t first = 0;
  std::size_t last = 0;
};

TableArea NewTableArea(rtl::TStream& file, const CompactionPlan& plan, std::int64_t oldSize) {
  TableArea area{EncodeTable(plan.entries), 0, 0};
  area.bytes.resize(static_cast<std::size_t>(plan.dataStart - kHeaderSize), 0);
  std::vector<std::uint8_t> old(static_cast<std::size_t>(std::min(plan.dataStart, oldSize) - kHeaderSize));
  ReadAt(file, kHeaderSize, old);
  area.first = static_cast<std::size_t>(std::mismatch(old.begin(), old.end(), area.bytes.begin()).first - old.begin());
  area.last = area.bytes.size();
  if (old.size() == area.bytes.size()) {
    const auto same =
        std::mismatch(old.rbegin(), old.rend() - static_cast<std::ptrdiff_t>(area.first), area.bytes.rbegin());
    area.last -= static_cast<std::size_t>(same.first - old.rbegin());
  }
  return area;
}

// The file's stretches that are written over while it still has bytes there, in file order:
// the changed part of the table area, and the data from the first entry that moves.
std::vector<SavedPart> PartsWrittenOver(const CompactionPlan& plan, const TableArea& table, std::int64_t oldSize) {
  std::vector<SavedPart> parts;
  const auto add = [&](std::int64_t begin, std::int64_t end) {
    end = std::min(end, oldSize);
    if (begin < end) parts.push_back(SavedPart{begin, end - begin, 0});
  };
  add(kHeaderSize + static_cast<std::int64_t>(table.first), kHeaderSize + static_cast<std::int64_t>(table.last));
  if (!plan.moves.empty()) add(plan.moves.front().to, plan.newSize);
  return parts;
}

// Where the compaction's I/O happens: the journal first, complete before the archive changes,
// then the new layout, with every old byte that may already be written over read back from
// the journal.
class Compaction {
 public:
  Compaction(rtl::TStream& file, const std::string& path, std::int64_t oldSize)
      : file_(file), journalPath_(JournalPath(path)), oldSize_(oldSize), piece_(kPieceBytes) {}

  void Run(const CompactionPlan& plan, const TableArea& table) {
    if (table.first == table.last && plan.moves.empty() && plan.newSize == oldSize_) return;
    parts_ = PartsWrittenOver(plan, table, oldSize_);
    WriteJournal();
    try {
      WriteAt(file_, kHeaderSize + static_cast<std::int64_t>(table.first),
              std::span(table.bytes).subspan(table.first, table.last - table.first));
      for (const DataMove& move : plan.moves) Copy(move);
      // Cutting the file is the last step: a run killed after it has written everything.
      if (file_.Size() != plan.newSize) file_.SetSize(plan.newSize);
    } catch (...) {
      try {
        Restore();
      } catch (...) {
        // The journal stays complete; the next run that opens the archive restores it.
      }
      throw;
    }
    journal_.reset();
    support::RemoveFile(journalPath_);
  }

 private:
  // An incomplete journal is never used, but it must not stay either.
  void WriteJournal() {
    try {
      journal_.emplace(journalPath_, rtl::fmCreate);
      JournalWriter writer(*journal_, oldSize_, parts_.size());
      for (SavedPart& part : parts_) {
        part.journalAt = writer.BeginRegion(part.offset, part.length);
        for (std::int64_t done = 0; done < part.length; done += kPieceBytes) {
          const std::span<std::uint8_t> piece = Piece(part.length - done);
          ReadAt(file_, part.offset + done, piece);
          writer.Append(piece);
        }
      }
      writer.Finish();
    } catch (...) {
      journal_.reset();
      try {
        support::RemoveFile(journalPath_);
      } catch (...) {
        // Incomplete, so the next run removes it without using it.
      }
      throw;
    }
  }

  std::span<std::uint8_t> Piece(std::int64_t left) {
    return std::span(piece_).first(static_cast<std::size_t>(std::min(left, kPieceBytes)));
  }

  // The file's old bytes at the offset: from the journal where they may be written over.
  void ReadOld(std::int64_t offset, std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
      std::int64_t take = static_cast<std::int64_t>(bytes.size());
      const SavedPart* saved = nullptr;
      for (const SavedPart& part : parts_) {
        if (offset >= part.offset && offset < part.offset + part.length) saved = &part;
        if (offset < part.offset) take = std::min(take, part.offset - offset);
      }
      if (saved != nullptr) take = std::min(take, saved->offset + saved->length - offset);
      const std::span<std::uint8_t> here = bytes.first(static_cast<std::size_t>(take));
      if (saved != nullptr) {
        ReadAt(*journal_, saved->journalAt + offset - saved->offset, here);
      } else {
        ReadAt(file_, offset, here);
      }
      offset += take;
      bytes = bytes.subspan(here.size());
    }
  }

  void Copy(const DataMove& move) {
    for (std::int64_t done = 0; done < move.length; done += kPieceBytes) {
      const std::span<std::uint8_t> piece = Piece(move.length - done);
      ReadOld(move.from + done, piece);
      WriteAt(file_, move.to + done, piece);
    }
  }

  void Restore() {
    for (const SavedPart& part : parts_) {
      for (std::int64_t done = 0; done < part.length; done += kPieceBytes) {
        const std::span<std::uint8_t> piece = Piece(part.length - done);
        ReadAt(*journal_, part.journalAt + done, piece);
        WriteAt(file_, part.offset + done, piece);
      }
    }
    file_.SetSize(oldSize_);
    journal_.reset();
    support::RemoveFile(journalPath_);
  }

  rtl::TStream& file_;
  std::string journalPath_;
  std::int64_t oldSize_;
  std::vector<std::uint8_t> piece_;
  std::vector<SavedPart> parts_;
  std::optional<rtl::TFileStream> journal_;
};

}  // namespace

// Rewritten in place under the journal, like a store: Windows cannot give a file that is held
// open the name of another, and letting go of it first would let a store slip in and be lost.
CompactionResult CompactArchive(const std::string& path) {
  rtl::TFileStream file(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
  return CompactArchive(file, path);
}

CompactionResult CompactArchive(rtl::TStream& file, const std::string& path) {
  RecoverArchive(file, path);
  ArchiveTable table = ReadArchiveTable(file, path);
  const std::int64_t oldSize = file.Size();
  const CompactionPlan plan = PlanCompaction(std::move(table.entries), oldSize, path);
  const TableArea tableArea = NewTableArea(file, plan, oldSize);
  Compaction(file, path, oldSize).Run(plan, tableArea);
  return CompactionResult{oldSize, plan.newSize};
}

}  // namespace lod
