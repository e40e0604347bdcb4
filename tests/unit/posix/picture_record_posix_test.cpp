// What only the POSIX palette emulation can count: picture records turned into bitmaps leave
// no palette behind, whether they succeed, are refused or fail after the palette was made.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "graphics/palette_triples.h"
#include "lod/picture/picture_record.h"
#include "os/os.h"
#include "os/posix/palette.h"
#include "rtl/bitmap.h"
#include "rtl/exception.h"
#include "sanitizers.h"

namespace picture_record_posix_test {

using rtl::TBitmap;
using Bytes = std::vector<std::uint8_t>;

void PutInt32(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

Bytes Record(std::int32_t dataSize, std::int32_t width, std::int32_t height, std::size_t length) {
  Bytes record(length, 7);
  PutInt32(record, 0, dataSize);
  PutInt32(record, 4, width);
  PutInt32(record, 8, height);
  return record;
}

TEST(PictureRecordPalettes, ABitmapMadeFromARecordReleasesItsPaletteOnce) {
  const std::size_t before = os::posix::LivePaletteCount();
  {
    const std::unique_ptr<TBitmap> bitmap = lod::RecordToBitmap(Record(6, 3, 2, 786));
    EXPECT_EQ(os::posix::LivePaletteCount(), before + 1);
  }
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
}

TEST(PictureRecordPalettes, ATargetFilledAgainHoldsOnlyTheNewPalette) {
  const std::size_t before = os::posix::LivePaletteCount();
  {
    TBitmap target;
    lod::RecordToBitmap(Record(6, 3, 2, 786), target);
    lod::RecordToBitmap(Record(0, 0, 0, 780), target);
    EXPECT_EQ(os::posix::LivePaletteCount(), before + 1);
  }
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
}

TEST(PictureRecordPalettes, RefusedRecordsMakeNoPalette) {
  const std::size_t before = os::posix::LivePaletteCount();
  for (const Bytes& record : {Record(6, 3, 2, 785), Record(7, 3, 2, 2000), Record(12, 3, 2, 2000),
                              Record(6, -3, -2, 786), Record(0, 0x10000, 0x10000, 780)}) {
    EXPECT_THROW(lod::RecordToBitmap(record), rtl::EAssertionFailed);
    TBitmap target;
    EXPECT_THROW(lod::RecordToBitmap(record, target), rtl::EAssertionFailed);
    EXPECT_EQ(target.Palette(), 0);
  }
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
}

// The bytes of address space the process has now.
std::size_t AddressSpace() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const int read = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Lowers the address space limit for its lifetime.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t limit) {
    getrlimit(RLIMIT_AS, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    active_ = setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  ~AddressSpaceLimit() {
    if (active_) setrlimit(RLIMIT_AS, &saved_);
  }
  bool Active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
};

// A bitmap whose image cannot be allocated after its palette was made owns the palette: a new
// bitmap goes, and its palette with it; a target keeps it until it goes itself. One byte per
// pixel, one pixel per row: the padded image is four times the record's pixels, and does not
// fit under the limit.
TEST(PictureRecordPalettes, ABitmapThatCannotBeSizedOwnsThePaletteMadeBefore) {
  if (testing_support::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit allows";
  }
  constexpr std::int32_t kHeight = 1 << 24;
  const Bytes record = Record(kHeight, 1, kHeight, 12 + kHeight + 768);
  const std::size_t before = os::posix::LivePaletteCount();
  {
    TBitmap target;
    const std::size_t used = AddressSpace();
    ASSERT_NE(used, 0u);
    {
      const AddressSpaceLimit limit(used + 32u * 1024 * 1024);
      ASSERT_TRUE(limit.Active());
      EXPECT_THROW(lod::RecordToBitmap(record), rtl::EOutOfMemory);
      EXPECT_EQ(os::posix::LivePaletteCount(), before);
      EXPECT_THROW(lod::RecordToBitmap(record, target), rtl::EOutOfMemory);
    }
    EXPECT_NE(target.Palette(), 0);
    EXPECT_EQ(os::posix::LivePaletteCount(), before + 1);
  }
  EXPECT_EQ(os::posix::LivePaletteCount(), before);
}

}  // namespace picture_record_posix_test
