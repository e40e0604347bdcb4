#pragma once
// What makes a record sound, in one place for every command that reads one: its bytes lie
// inside the file, and when packed they are one zlib stream that gives exactly Size bytes,
// with a good checksum and nothing after it. check reports each fault found here; extract,
// remove and compact accept what it passes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lod/archive/entry_record.h"
#include "lod/diagnosis/archive_problem.h"
#include "lod/diagnosis/packed_data_check.h"
#include "rtl/stream.h"

namespace lod {

struct RecordFault {
  ArchiveProblem kind;
  std::string text;  // says what is wrong, as "its bytes ... lie past the end of the file"
};

// Offset and stored length not negative, and the bytes within the file; so must be the offset
// of a record without bytes, since compact cannot keep a place that is not there.
std::optional<RecordFault> PlaceFault(const TLodEntry& entry, std::int64_t fileSize);

// The faults of a packed record whose place is sound, found by inflating its stream, whose
// first Size bytes go to the sink.
std::vector<RecordFault> PackedDataFaults(rtl::TStream& file, const TLodEntry& entry, const ByteSink& sink);

// Reads the record's data into the sink and returns its faults, none when it is sound. Only
// what the file holds for the record is read: a raw record yields at most its bytes inside
// the file, a packed one is inflated from them and stopped at Size. So a damaged record still
// gives what can be read, and no Size field makes more of it.
std::vector<RecordFault> ReadRecordData(rtl::TStream& file, std::int64_t fileSize, const TLodEntry& entry,
                                        const ByteSink& sink);

RecordFault NotPictureRecord(const std::string& why);

}  // namespace lod
