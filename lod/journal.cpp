/*
 * Encodes and decodes the journal of old archive bytes: a magic, the old size and the region
 * count, then each region's offset, length and bytes, and last a trailer. DecodeJournal checks the
 * trailer against the whole body before DecodeBody acts on any count or length inside it.
 * EncodeJournal and DecodeBody must keep the same field order.
 */
#include "lod/journal.h"

#include <zlib.h>

#include <array>
#include <limits>

#include "rtl/exception.h"
#include "support/byte_reader.h"

namespace lod {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'L', 'O', 'D', 'J', 'R', 'N', 'L', '1'};
constexpr std::array<std::uint8_t, 4> kEndMark{'D', 'O', 'N', 'E'};
// Body length, checksum and end mark, 12 bytes in all.
constexpr std::size_t kTrailerSize = 4 + 4 + kEndMark.size();

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t Checksum(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // crc32 takes its length as a uInt, so a longer span is fed in pieces of up to 1 GiB, which
    // gives the same checksum.
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, bytes.data() + done, piece);
    done += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

Journal DecodeBody(std::span<const std::uint8_t> body) {
  support::ByteReader reader(body);
  const auto magic = reader.Bytes(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) rtl::RaiseReadError();
  Journal journal;
  journal.oldSize = reader.U32();
  const std::uint32_t count = reader.U32();
  for (std::uint32_t i = 0; i < count; ++i) {
    SavedRegion region;
    region.offset = reader.U32();
    const auto bytes = reader.Bytes(reader.U32());
    // A region is always old bytes, so it lies within the old length.
    if (region.offset + static_cast<std::int64_t>(bytes.size()) > journal.oldSize) rtl::RaiseReadError();
    region.bytes.assign(bytes.begin(), bytes.end());
    journal.regions.push_back(std::move(region));
  }
  // Bytes left over mean that the region count and the body disagree, so the journal is refused
  // whole.
  if (reader.Remaining() != 0) rtl::RaiseReadError();
  return journal;
}

}  // namespace

std::string JournalPath(const std::string& archivePath) { return archivePath + "-journal"; }

// Offsets and lengths fit in 32 bits: the archive never passes 2 GiB.
std::vector<std::uint8_t> EncodeJournal(const Journal& journal) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  PutU32(out, static_cast<std::uint32_t>(journal.oldSize));
  PutU32(out, static_cast<std::uint32_t>(journal.regions.size()));
  for (const SavedRegion& region : journal.regions) {
    PutU32(out, static_cast<std::uint32_t>(region.offset));
    PutU32(out, static_cast<std::uint32_t>(region.bytes.size()));
    out.insert(out.end(), region.bytes.begin(), region.bytes.end());
  }
  // Length and checksum are both taken before the trailer is added, so they cover the body alone.
  // One region of 5 bytes makes a body of 8 + 4 + 4 + 4 + 4 + 5 = 29 bytes and a journal of 41.
  const std::uint32_t bodyLength = static_cast<std::uint32_t>(out.size());
  const std::uint32_t checksum = Checksum(out);
  PutU32(out, bodyLength);
  PutU32(out, checksum);
  out.insert(out.end(), kEndMark.begin(), kEndMark.end());
  return out;
}

std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes) {
  // The first test keeps the unsigned subtraction from wrapping; the second refuses a body whose
  // length the trailer's 32 bits could not hold.
  if (bytes.size() < kTrailerSize || bytes.size() - kTrailerSize > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kTrailerSize);
  support::ByteReader trailer(bytes.last(kTrailerSize));
  const std::uint32_t bodyLength = trailer.U32();
  const std::uint32_t checksum = trailer.U32();
  const auto endMark = trailer.Bytes(kEndMark.size());
  // The checksum comes last because it reads the whole body; a journal cut short usually fails on
  // the end mark before that.
  if (!std::equal(endMark.begin(), endMark.end(), kEndMark.begin()) || bodyLength != body.size() ||
      checksum != Checksum(body)) {
    return std::nullopt;
  }
  // A matching checksum shows the body is as it was summed, not that its fields agree, so decoding
  // can still fail.
  try {
    return DecodeBody(body);
  } catch (const rtl::EReadError&) {
    return std::nullopt;
  }
}

}  // namespace lod
