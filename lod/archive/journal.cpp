/*
 * Encodes a journal as a body (magic, old archive length, region count, regions and perhaps an
 * appended file) followed by a trailer, and decodes it again. JournalWriter keeps a running length
 * and checksum of what passes through Append, and Finish writes both behind the body.
 * DecodeJournal goes the other way: it compares the trailer with the body first, and only then
 * lets DecodeBody parse the fields. The caller of the writer keeps to the layout's order and
 * supplies as many regions and bytes as it announced.
 */
#include "lod/archive/journal.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "rtl/byte_reader.h"
#include "rtl/byte_writer.h"
#include "rtl/exception.h"
#include "support/array_stream.h"

namespace lod {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'L', 'O', 'D', 'J', 'R', 'N', 'L', '1'};
// The same, followed by the file the change appends to.
constexpr std::array<std::uint8_t, 8> kMagicWithAppend{'L', 'O', 'D', 'J', 'R', 'N', 'L', '2'};
constexpr std::array<std::uint8_t, 4> kEndMark{'D', 'O', 'N', 'E'};
// Body length, checksum and end mark, 12 bytes together.
constexpr std::size_t kTrailerSize = 4 + 4 + kEndMark.size();

// Goes on from `running`, the checksum of the bytes before these.
std::uint32_t Checksum(std::span<const std::uint8_t> bytes, uLong running = crc32(0L, Z_NULL, 0)) {
  uLong crc = running;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The length parameter of crc32 is a uInt, so larger input goes through in pieces of at most 1
    // GiB.
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, bytes.data() + done, piece);
    done += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

// The journal may come from anywhere: only a path that stays below the archive's folder may
// name the file that recovery cuts back.
bool StaysInsideTheFolder(const std::string& path) {
  std::size_t start = 0;
  for (;;) {
    // When no delimiter is left, find_first_of gives npos, and the minimum turns that into the end
    // of the path.
    const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
    const std::string_view part = std::string_view(path).substr(start, end - start);
    // An empty part comes from a leading, doubled or trailing delimiter, so "/a", "a//b" and "a/"
    // are refused, as is an empty path.
    if (part.empty() || part == "." || part == "..") return false;
    // The colon rules out drive names such as "C:".
    if (std::any_of(part.begin(), part.end(),
                    [](char c) { return c == ':' || static_cast<unsigned char>(c) < 0x20; })) {
      return false;
    }
    if (end == path.size()) return true;
    start = end + 1;
  }
}

AppendedFile DecodeAppendedFile(rtl::ByteReader& reader) {
  AppendedFile file;
  const auto path = reader.Bytes(reader.U32());
  file.path.assign(path.begin(), path.end());
  const std::uint32_t existed = reader.U32();
  // A value above 1 is refused below, so damage is not taken for "did not exist".
  file.existed = existed == 1;
  file.oldLength = reader.U32();
  file.newLength = reader.U32();
  // An append only lengthens a file, and a file that was not there had no length.
  if (existed > 1 || file.oldLength > file.newLength || (!file.existed && file.oldLength != 0) ||
      !StaysInsideTheFolder(file.path)) {
    rtl::RaiseReadError();
  }
  return file;
}

// Each failed check raises a read error, which DecodeJournal turns into no journal at all.
Journal DecodeBody(std::span<const std::uint8_t> body) {
  rtl::ByteReader reader(body);
  const auto magic = reader.Bytes(kMagic.size());
  const bool withAppend = std::equal(magic.begin(), magic.end(), kMagicWithAppend.begin());
  if (!withAppend && !std::equal(magic.begin(), magic.end(), kMagic.begin())) rtl::RaiseReadError();
  Journal journal;
  journal.oldSize = reader.U32();
  const std::uint32_t count = reader.U32();
  // The list grows region by region, so nothing is reserved on the strength of the count.
  for (std::uint32_t i = 0; i < count; ++i) {
    SavedRegion region;
    region.offset = reader.U32();
    const auto bytes = reader.Bytes(reader.U32());
    // A region is always old bytes, so it lies within the old length.
    if (region.offset + static_cast<std::int64_t>(bytes.size()) > journal.oldSize) rtl::RaiseReadError();
    region.bytes.assign(bytes.begin(), bytes.end());
    journal.regions.push_back(std::move(region));
  }
  if (withAppend) journal.appended = DecodeAppendedFile(reader);
  // Bytes left over mean that the counts and the body disagree.
  if (reader.Remaining() != 0) rtl::RaiseReadError();
  return journal;
}

}  // namespace

std::string JournalPath(const std::string& archivePath) { return archivePath + "-journal"; }

std::vector<std::uint8_t> EncodeJournal(const Journal& journal) {
  std::vector<std::uint8_t> out;
  support::TKwArrayStream stream(out);
  // The region count and the presence of an appended file go into the head, so both must be known
  // before the first region is written.
  JournalWriter writer(stream, journal.oldSize, journal.regions.size(), journal.appended.has_value());
  for (const SavedRegion& region : journal.regions) {
    writer.BeginRegion(region.offset, static_cast<std::int64_t>(region.bytes.size()));
    writer.Append(region.bytes);
  }
  if (journal.appended) writer.AppendedFileAfterTheRegions(*journal.appended);
  writer.Finish();
  return out;
}

// Offsets and lengths fit in 32 bits: the archive never passes 2 GiB, nor does an appended file.
JournalWriter::JournalWriter(rtl::TStream& out, std::int64_t oldSize, std::size_t regionCount, bool withAppend)
    : out_(out), checksum_(Checksum({})) {
  const auto& magic = withAppend ? kMagicWithAppend : kMagic;
  rtl::ByteWriter head;
  head.Bytes(magic);
  head.U32(static_cast<std::uint32_t>(oldSize));
  head.U32(static_cast<std::uint32_t>(regionCount));
  // The head goes through Append as well, because the trailer's length and checksum cover the
  // whole body.
  Append(head.Written());
}

std::int64_t JournalWriter::BeginRegion(std::int64_t offset, std::int64_t length) {
  rtl::ByteWriter head;
  head.U32(static_cast<std::uint32_t>(offset));
  head.U32(static_cast<std::uint32_t>(length));
  Append(head.Written());
  // The region's own head is already counted: the first region's bytes begin at 16 + 8 = 24, and
  // after 100 of them the next region's begin at 132.
  return length_;
}

void JournalWriter::Append(std::span<const std::uint8_t> bytes) {
  // The stream takes a 32-bit signed count, so one piece has to stay below 2 GiB.
  out_.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  checksum_ = Checksum(bytes, checksum_);
  length_ += static_cast<std::uint32_t>(bytes.size());
}

// Called once, after the last region and only on a writer made with `withAppend`, since the magic
// tells the decoder whether to expect these fields.
void JournalWriter::AppendedFileAfterTheRegions(const AppendedFile& file) {
  rtl::ByteWriter bytes;
  bytes.U32(static_cast<std::uint32_t>(file.path.size()));
  bytes.Bytes({reinterpret_cast<const std::uint8_t*>(file.path.data()), file.path.size()});
  bytes.U32(file.existed ? 1 : 0);
  bytes.U32(static_cast<std::uint32_t>(file.oldLength));
  bytes.U32(static_cast<std::uint32_t>(file.newLength));
  Append(bytes.Written());
}

void JournalWriter::Finish() {
  rtl::ByteWriter trailer;
  trailer.U32(length_);
  trailer.U32(checksum_);
  trailer.Bytes(kEndMark);
  // Written directly and not through Append, so the trailer does not count itself. It must be the
  // last thing written, as the decoder looks for it in the final 12 bytes.
  out_.WriteBuffer(trailer.Written().data(), static_cast<std::int32_t>(trailer.Written().size()));
}

std::optional<Journal> DecodeJournal(std::span<const std::uint8_t> bytes) {
  // The first test keeps the unsigned subtraction from wrapping; the second refuses a body whose
  // length the 32-bit field could not hold.
  if (bytes.size() < kTrailerSize || bytes.size() - kTrailerSize > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kTrailerSize);
  rtl::ByteReader trailer(bytes.last(kTrailerSize));
  const std::uint32_t bodyLength = trailer.U32();
  const std::uint32_t checksum = trailer.U32();
  const auto endMark = trailer.Bytes(kEndMark.size());
  // The checksum comes last, so the body is read through only when the mark and the length already
  // fit.
  if (!std::equal(endMark.begin(), endMark.end(), kEndMark.begin()) || bodyLength != body.size() ||
      checksum != Checksum(body)) {
    return std::nullopt;
  }
  // A matching checksum proves only that the bytes are those that were summed; the fields can
  // still contradict each other.
  try {
    return DecodeBody(body);
  } catch (const rtl::EReadError&) {
    return std::nullopt;
  }
}

}  // namespace lod
