#include "lod/diagnosis/archive_check.h"

#include <algorithm>
#include <numeric>

#include "lod/archive/archive_table.h"
#include "lod/archive/archive_update.h"
#include "lod/archive/data_range.h"
#include "lod/archive/entry_file_name.h"
#include "lod/archive/entry_name.h"
#include "lod/archive/entry_record.h"
#include "lod/archive/journal.h"
#include "lod/diagnosis/record_soundness.h"
#include "lod/picture/picture_record.h"
#include "rtl/bitmap.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"

namespace lod {

namespace {

using Findings = std::vector<ArchiveFinding>;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void Report(Findings& findings, ArchiveProblem kind, const TLodEntry& entry, std::string text) {
  findings.push_back(ArchiveFinding{kind, entry.NameText(), std::move(text)});
}

void ReportFaults(Findings& findings, const std::vector<RecordFault>& faults, const TLodEntry& entry) {
  for (const RecordFault& fault : faults) Report(findings, fault.kind, entry, fault.text);
}

void ReportArchive(Findings& findings, ArchiveProblem kind, std::string text) {
  findings.push_back(ArchiveFinding{kind, std::nullopt, std::move(text)});
}

// The header and the table, or nothing when they cannot be read as they stand.
std::optional<std::vector<TLodEntry>> ReadTable(rtl::TStream& file, std::int64_t fileSize, Findings& findings) {
  if (fileSize < kHeaderSize) {
    ReportArchive(findings, ArchiveProblem::HeaderDoesNotFit,
                  "the file is " + std::to_string(fileSize) + " bytes long, shorter than the " +
                      std::to_string(kHeaderSize) + "-byte header");
    return std::nullopt;
  }
  const TLodHeader header = ReadHeaderFields(file);
  if (header.Signature != kLodSignature) {
    ReportArchive(findings, ArchiveProblem::NotLodSignature,
                  "the file does not begin with the signature \"LOD\" and a zero byte");
  }
  if (header.Count < 0) {
    ReportArchive(findings, ArchiveProblem::HeaderDoesNotFit,
                  "the header's entry count " + std::to_string(header.Count) + " is negative");
    return std::nullopt;
  }
  if (!TableFitsInFile(header.Count, fileSize)) {
    // Cannot overflow: the count is below 2^31.
    const std::int64_t tableEnd = kHeaderSize + std::int64_t{header.Count} * kRecordSize;
    ReportArchive(findings, ArchiveProblem::HeaderDoesNotFit,
                  "the header's entry count " + std::to_string(header.Count) + " needs a table up to byte " +
                      std::to_string(tableEnd) + ", past the end of the file (" + std::to_string(fileSize) + " bytes)");
    return std::nullopt;
  }
  return ReadEntries(file, header.Count);
}

void CheckNames(const std::vector<TLodEntry>& entries, Findings& findings) {
  for (const TLodEntry& entry : entries) {
    if (std::find(entry.Name.begin(), entry.Name.end(), 0) == entry.Name.end()) {
      Report(findings, ArchiveProblem::UnterminatedName, entry, "its name has no zero byte within its 16 bytes");
    }
    if (const auto why = WhyNotPlainFileName(entry.NameView())) {
      Report(findings, ArchiveProblem::NotPlainFileName, entry,
             "its name is not a plain file name (" + *why + "), so it can be neither extracted nor backed up");
    }
  }
}

void CheckOrder(const std::vector<TLodEntry>& entries, Findings& findings) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (CompareEntryName(entries[i - 1], entries[i].NameView()) > 0) {
      Report(findings, ArchiveProblem::TableOutOfOrder, entries[i],
             "it stands after " + Quoted(entries[i - 1].NameText()) + " in the table but sorts before it");
    }
  }
}

// Compared as the archive finds names, so names that differ in ASCII letter case are the same.
void CheckUniqueNames(const std::vector<TLodEntry>& entries, Findings& findings) {
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto compare = [&](std::size_t a, std::size_t b) {
    return CompareEntryName(entries[a], entries[b].NameView());
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  for (std::size_t first = 0; first < order.size();) {
    std::size_t next = first + 1;
    while (next < order.size() && compare(order[first], order[next]) == 0) ++next;
    if (next - first > 1) {
      Report(findings, ArchiveProblem::NameTwice, entries[order[first]],
             "the table holds this name " + std::to_string(next - first) + " times (letter case aside)");
    }
    first = next;
  }
}

// Whether the record's bytes are all in the file and outside the table area; a finding for
// each record whose bytes are not.
bool CheckPlace(const TLodEntry& entry, std::int64_t fileSize, std::int64_t tableAreaEnd, Findings& findings) {
  if (const auto fault = PlaceFault(entry, fileSize)) {
    ReportFaults(findings, {*fault}, entry);
    return false;
  }
  const DataRange range = RangeOf(entry);
  if (!range.Empty() && range.begin < tableAreaEnd) {
    Report(findings, ArchiveProblem::BytesInTableArea, entry,
           "its bytes " + SpanText(range) + " lie in the table area, which runs up to byte " +
               std::to_string(tableAreaEnd));
  }
  return true;
}

// Records in order of their bytes, each compared with the one before it that reaches
// furthest. Those not reported are apart from all others, so checking their contents reads
// no byte twice.
std::vector<std::size_t> CheckOverlaps(const std::vector<TLodEntry>& entries, const std::vector<std::size_t>& inFile,
                                       Findings& findings) {
  std::vector<std::size_t> order;
  for (const std::size_t i : inFile) {
    if (!RangeOf(entries[i]).Empty()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const DataRange x = RangeOf(entries[a]);
    const DataRange y = RangeOf(entries[b]);
    return x.begin != y.begin ? x.begin < y.begin : x.end < y.end;
  });
  std::vector<std::size_t> apart;
  std::optional<std::size_t> furthest;
  for (const std::size_t i : order) {
    const DataRange range = RangeOf(entries[i]);
    if (furthest && RangeOf(entries[*furthest]).Overlaps(range)) {
      const TLodEntry& other = entries[*furthest];
      Report(findings, ArchiveProblem::BytesOverlap, entries[i],
             "its bytes " + SpanText(range) + " overlap those of " + Quoted(other.NameText()) + " (" +
                 SpanText(RangeOf(other)) + ")");
    } else {
      apart.push_back(i);
    }
    if (!furthest || range.end > RangeOf(entries[*furthest]).end) furthest = i;
  }
  return apart;
}

// Whether the stream gives exactly the record's size; `data` keeps the bytes when given.
bool CheckPackedData(rtl::TStream& file, const TLodEntry& entry, std::vector<std::uint8_t>* data, Findings& findings) {
  const ByteSink keep = data != nullptr ? AppendingTo(*data) : ByteSink{};
  const std::vector<RecordFault> faults = PackedDataFaults(file, entry, keep);
  ReportFaults(findings, faults, entry);
  return std::none_of(faults.begin(), faults.end(),
                      [](const RecordFault& fault) { return fault.kind == ArchiveProblem::WrongInflatedSize; });
}

void CheckPicture(const support::TByteDynArray& record, const TLodEntry& entry, Findings& findings) {
  try {
    RecordToBitmap(record);
  } catch (const rtl::Exception& failure) {
    ReportFaults(findings, {NotPictureRecord(failure.Message())}, entry);
  }
}

void CheckContents(rtl::TStream& file, const TLodEntry& entry, Findings& findings) {
  const bool picture = IsPictureEntryName(entry.NameView());
  support::TByteDynArray data;
  if (entry.PackedSize != 0) {
    if (!CheckPackedData(file, entry, picture ? &data : nullptr, findings)) return;
  } else if (picture) {
    // The place check has found all Size bytes inside the file.
    data.resize(static_cast<std::size_t>(entry.Size));
    file.SeekExactly(entry.Offset);
    file.ReadBuffer(data.data(), entry.Size);
  }
  if (picture) CheckPicture(data, entry, findings);
}

void CheckEntries(rtl::TStream& file, std::int64_t fileSize, const std::vector<TLodEntry>& entries,
                  Findings& findings) {
  CheckNames(entries, findings);
  CheckOrder(entries, findings);
  CheckUniqueNames(entries, findings);
  // Only the records in use are the table: the room after them that the tools keep free is
  // no more than custom (other tools leave less), and a store moves data out of its way
  // before the table grows into it.
  const std::int64_t tableAreaEnd = kHeaderSize + static_cast<std::int64_t>(entries.size()) * kRecordSize;
  std::vector<std::size_t> inFile;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (CheckPlace(entries[i], fileSize, tableAreaEnd, findings)) inFile.push_back(i);
  }
  std::vector<std::size_t> apart = CheckOverlaps(entries, inFile, findings);
  // An empty record shares no bytes, but may still not be what its name says: an empty ".pcx"
  // entry is no picture record, and extract refuses it.
  for (const std::size_t i : inFile) {
    if (RangeOf(entries[i]).Empty()) apart.push_back(i);
  }
  std::sort(apart.begin(), apart.end());
  for (const std::size_t i : apart) CheckContents(file, entries[i], findings);
}

}  // namespace

std::vector<ArchiveFinding> CheckArchive(const std::string& archivePath) {
  Findings findings;
  // Writers are kept out, so that the whole diagnosis is of one state of the archive. A
  // journal left behind is reported, not undone: check changes nothing.
  rtl::TFileStream file(archivePath, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  if (HasJournal(archivePath)) {
    ReportArchive(findings, ArchiveProblem::JournalLeft,
                  "the journal " + Quoted(JournalPath(archivePath)) +
                      " lies beside it: a store did not finish, and the next store or listing will undo it");
  }
  const std::int64_t fileSize = file.Size();
  if (const auto entries = ReadTable(file, fileSize, findings)) CheckEntries(file, fileSize, *entries, findings);
  return findings;
}

}  // namespace lod
