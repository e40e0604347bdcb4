/*
 * Judges a record in two stages, its place in the file and then its data. ReadRecordData asks
 * PlaceFault first; a packed record with a sound place is then inflated, and StreamEndFaults turns
 * the outcome into faults, while raw bytes are just copied to the sink, having nothing to be
 * compared with. When the place is bad, the bytes inside the file may still reach the sink, but
 * the place fault is the one returned.
 */
#include "lod/diagnosis/record_soundness.h"

#include <algorithm>

#include "lod/archive/data_range.h"
#include "rtl/zlib_stream.h"

namespace lod {

namespace {

RecordFault Fault(ArchiveProblem kind, std::string text) { return RecordFault{kind, std::move(text)}; }

// A stream that did not end properly gives one fault, because its counts then prove nothing more.
// One that ended is checked on both counts and can give two: with Size 100 and PackedSize 60, a
// stream that ends after producing 90 and using 55 gives WrongInflatedSize, and BytesAfterStream
// for the 5 left.
std::vector<RecordFault> StreamEndFaults(const TLodEntry& entry, const InflationOutcome& outcome) {
  const std::string size = std::to_string(entry.Size);
  switch (outcome.end) {
    case StreamEnd::Damaged:
      return {Fault(ArchiveProblem::WrongInflatedSize, "its zlib stream is damaged (" + outcome.damage + ")")};
    case StreamEnd::CutShort:
      return {Fault(ArchiveProblem::WrongInflatedSize,
                    "its zlib stream does not end within its " + std::to_string(entry.PackedSize) + " packed bytes (" +
                        std::to_string(outcome.produced) + " of its " + size + " bytes inflated)")};
    case StreamEnd::LongerThanSize:
      return {Fault(ArchiveProblem::WrongInflatedSize, "it inflates to more than its size of " + size + " bytes")};
    case StreamEnd::Ended: break;
  }
  std::vector<RecordFault> faults;
  // Only too few bytes can show here, since more than Size has already come back as
  // LongerThanSize.
  if (outcome.produced != entry.Size) {
    faults.push_back(Fault(ArchiveProblem::WrongInflatedSize,
                           "it inflates to " + std::to_string(outcome.produced) + " bytes, not its size of " + size));
  }
  if (outcome.consumed != entry.PackedSize) {
    faults.push_back(Fault(ArchiveProblem::BytesAfterStream, "its packed size of " + std::to_string(entry.PackedSize) +
                                                                 " bytes holds " +
                                                                 std::to_string(entry.PackedSize - outcome.consumed) +
                                                                 " more after the end of its zlib stream"));
  }
  return faults;
}

// In pieces, so that a sink that writes them out never needs the whole entry at once.
void ReadRawBytes(rtl::TStream& file, std::int64_t offset, std::int64_t length, const ByteSink& sink) {
  // One buffer serves all the pieces. A length of zero makes it empty and the sink is not called;
  // a negative length must not get here, as the cast would make it huge. Unlike the inflating
  // path, this one needs a sink that can be called.
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::int64_t>(length, rtl::kZlibBufferSize)));
  file.SeekExactly(offset);
  for (std::int64_t left = length; left > 0;) {
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(left, rtl::kZlibBufferSize));
    file.ReadBuffer(piece.data(), count);
    sink(std::span<const std::uint8_t>(piece.data(), static_cast<std::size_t>(count)));
    left -= count;
  }
}

}  // namespace

// Negative fields are tested first so that the text names the field at fault, rather than a span
// worked out from it.
std::optional<RecordFault> PlaceFault(const TLodEntry& entry, std::int64_t fileSize) {
  const DataRange range = RangeOf(entry);
  if (entry.Offset < 0) {
    return Fault(ArchiveProblem::BytesOutsideFile,
                 "its offset " + std::to_string(entry.Offset) + " lies before the start of the file");
  }
  if (entry.StoredLength() < 0) {
    return Fault(ArchiveProblem::BytesOutsideFile,
                 "its stored length " + std::to_string(entry.StoredLength()) + " is negative");
  }
  if (LiesInsideFile(entry, fileSize)) return std::nullopt;
  // Without bytes there is no span to show, so the text gives the offset alone.
  if (range.Empty()) {
    return Fault(ArchiveProblem::BytesOutsideFile, "its offset " + std::to_string(entry.Offset) +
                                                       " lies past the end of the file (" + std::to_string(fileSize) +
                                                       " bytes)");
  }
  return Fault(ArchiveProblem::BytesOutsideFile, "its bytes " + SpanText(range) + " lie past the end of the file (" +
                                                     std::to_string(fileSize) + " bytes)");
}

std::vector<RecordFault> PackedDataFaults(rtl::TStream& file, const TLodEntry& entry, const ByteSink& sink) {
  // Tested before inflating: against a negative size even an output of no bytes would count as
  // longer than the record says.
  if (entry.Size < 0) {
    return {Fault(ArchiveProblem::WrongInflatedSize, "its size " + std::to_string(entry.Size) + " is negative")};
  }
  return StreamEndFaults(entry, InflatePackedData(file, entry.Offset, entry.PackedSize, entry.Size, sink));
}

std::vector<RecordFault> ReadRecordData(rtl::TStream& file, std::int64_t fileSize, const TLodEntry& entry,
                                        const ByteSink& sink) {
  const std::optional<RecordFault> placeFault = PlaceFault(entry, fileSize);
  if (!placeFault) {
    // A PackedSize of zero marks a raw record, whose length in the file is then Size.
    if (entry.PackedSize != 0) return PackedDataFaults(file, entry, sink);
    ReadRawBytes(file, entry.Offset, entry.Size, sink);
    return {};
  }
  // What lies inside the file is still given, for salvage.
  if (entry.Offset >= 0 && entry.StoredLength() > 0 && entry.Offset < fileSize && entry.Size > 0) {
    // An offset of 900 and a stored length of 300 in a file of 1000 bytes leave 100 to read.
    const std::int64_t inside = std::min<std::int64_t>(entry.StoredLength(), fileSize - entry.Offset);
    if (entry.PackedSize != 0) {
      // The outcome is dropped, since a stream cut off by the end of the file would only repeat
      // the place fault.
      InflatePackedData(file, entry.Offset, static_cast<std::int32_t>(inside), entry.Size, sink);
    } else {
      ReadRawBytes(file, entry.Offset, inside, sink);
    }
  }
  return {*placeFault};
}

RecordFault NotPictureRecord(const std::string& why) {
  return Fault(ArchiveProblem::NotPictureRecord, "its data is not a valid picture record: " + why);
}

}  // namespace lod
